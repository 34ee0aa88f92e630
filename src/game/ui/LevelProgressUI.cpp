/*
 * Turns the player's z position into the fill of a progress bar. Update() has Measure() cache the
 * start and finish once per level, retrying each frame until that succeeds, and afterwards reads
 * just the player's position.
 */
#include "game/ui/LevelProgressUI.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "game/flow/LevelController.h"
#include "game/ui/ProgressBar.h"

namespace Vantor::UI {

namespace {
// The node tagged `tag` in `scene`: the level being replaced may still be loaded beside it.
SceneNode* TaggedIn(World& world, const Scene& scene, std::string_view tag) {
  for (SceneNode* n : world.FindAllWithTag(tag))
    if (&n->GetScene() == &scene) return n;
  return nullptr;
}
}  // namespace

bool LevelProgressUI::Measure(LevelController& level) {
  const Scene& scene = level.Node().GetScene();
  SceneNode* player = TaggedIn(GetWorld(), scene, "Player");
  SceneNode* zone = TaggedIn(GetWorld(), scene, "BonusZone");
  // Nothing is stored until both nodes exist, so measured_ still differs from the level and the
  // next Update() tries again.
  if (!player || !zone) return false;
  player_ = Ref<SceneNode>(player);
  startZ_ = player->Position().z;
  finishZ_ = zone->Position().z;
  measured_ = Ref<LevelController>(&level);
  return true;
}

void LevelProgressUI::Update() {
  ProgressBar* bar = progressBar.Get();
  LevelController* level = LevelController::Instance.Get();
  if (!bar) return;
  if (!level) {
    bar->SetProgress(0.0f);
    return;
  }
  if (measured_.Get() != level && !Measure(*level)) {
    bar->SetProgress(0.0f);
    return;
  }
  const SceneNode* player = player_.Get();
  // Keeps the division below from meeting a zero or negative length; the bar is left as it was.
  if (!player || finishZ_ <= startZ_) return;
  // With start 10 and finish 110, a player at z = 35 gives 25 / 100 = 0.25.
  bar->SetProgress(std::clamp((player->Position().z - startZ_) / (finishZ_ - startZ_), 0.0f, 1.0f));
}

}  // namespace Vantor::UI
