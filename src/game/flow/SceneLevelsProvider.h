#pragma once
#include "core/Behaviour.h"
#include "core/Routine.h"
#include "game/flow/ILevelProvider.h"

template <class T>
class TypeBuilder;

/// Level provider whose levels are the scenes of the packaged scene list after the main scene
/// (level index i = packaged position i + 1). A level is shown by unloading the level scenes
/// above the main scene, then loading its scene additively and asynchronously; `OnLevelLoaded`
/// follows one frame after the new scene has finished loading, never within `LoadLevel`. The
/// work runs as routines hosted on this behaviour.
class SceneLevelsProvider : public Behaviour, public ILevelProvider {
 public:
  /// Packaged scenes minus the main scene (0 when the list is empty).
  int LevelsCount() const override;
  /// Starts `LoadLevelCor(number)` and returns. An index with no level scene behind it is
  /// refused with an error in the debug log: nothing is unloaded or loaded, no `OnLevelLoaded`.
  void LoadLevel(int number) override;
  /// Starts `ReloadLevelCor()` and returns; before any level was loaded there is nothing to
  /// reload (an error in the debug log, no `OnLevelLoaded`).
  void Reload() override;

  /// Packaged position of the level scene loaded last; −1 before the first load.
  int CurrentScene() const { return currentScene; }

  /// Scene-data field "activateNewScene" (bool, default false).
  static void Describe(TypeBuilder<SceneLevelsProvider>& b);

 private:
  Routine LoadLevelCor(int number);
  Routine ReloadLevelCor();
  /// Loads packaged scene `currentScene`; true when it loaded.
  Routine Load(bool* loaded);
  Routine Unload();
  Routine UnloadScenes(int startFrom);
  bool IsLevelScene(int packagedIndex) const;
  void RefuseIndex(int number);

  bool activateNewScene = false;
  int currentScene = -1;
};
