#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"

class LevelController;
class SceneNode;

namespace Vantor::UI {

class ProgressBar;

/// Drives the HUD's progress bar through the current level: empty where the player stands when
/// the level is put in place, full where the bonus zone (the node tagged "BonusZone") begins.
/// The player and the zone are the nodes with those tags in the level state's own scene; until
/// both exist (a level scene loads over several frames) the bar stays empty.
class LevelProgressUI : public Behaviour {
 public:
  static void Describe(TypeBuilder<LevelProgressUI>& b) { b.Field("progressBar", &LevelProgressUI::progressBar); }
  void Update() override;

 private:
  /// Finds the player and the zone of `level`'s scene; false while one of them is missing.
  bool Measure(LevelController& level);

  Ref<ProgressBar> progressBar;
  Ref<LevelController> measured_;  // the level whose track is measured below
  Ref<SceneNode> player_;
  float startZ_ = 0;
  float finishZ_ = 0;
};

}  // namespace Vantor::UI
