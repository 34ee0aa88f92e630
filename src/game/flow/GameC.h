#pragma once
#include "core/Behaviour.h"
#include "core/Event.h"
#include "core/Ref.h"

template <class T>
class TypeBuilder;

/// Top-level controller of the level cycle, one in the main scene for the whole run.
///
/// Created: registers as `Instance` when no live controller is registered. First frame: caps the
/// frame rate at 60, puts the analytics "Init" record behind the earlier `OnInitComplite`
/// listeners and schedules the start-up step for the next frame. The start-up step raises
/// `OnInitComplite` (once in the controller's life) and then starts the stored level.
/// It loads nothing itself: the levels controller listens to `OnLevelStart`.
class GameC : public Behaviour {
  static Ref<GameC> instance_;  // written only when a controller registers

 public:
  /// The registered controller (empty before one is created and once it is destroyed).
  static inline const Ref<GameC>& Instance = instance_;

  /// Raised once, at start-up, before the first level starts.
  Event<> OnInitComplite;
  /// Raised at every level start with the stored level number (from 0, not wrapped).
  Event<int> OnLevelStart;
  /// Raised at every level end; true when the player won.
  Event<bool> OnLevelEnd;

  /// Starts the level whose number is stored: analytics record, then `OnLevelStart(n)`.
  void LoadLevel();
  /// Records the outcome with the analytics log and raises `OnLevelEnd`. Not guarded against
  /// repeats: each call raises the event again.
  void LevelEnd(bool playerWin);
  /// Advances the stored level by one (a save request) and starts it.
  void NextLevel();
  /// Takes the attempt's coins back out of the stored total and starts the same level again.
  void RestartLevel();

  /// Scene-data methods "LoadLevel", "NextLevel", "RestartLevel" (for buttons); no fields.
  static void Describe(TypeBuilder<GameC>& b);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  /// With true adds one to the stored level; with false does nothing. The previous level is
  /// replaced by the provider on the next load, so nothing is unloaded here.
  void UnloadLevel(bool nextLvl);
  void StartUp();
};
