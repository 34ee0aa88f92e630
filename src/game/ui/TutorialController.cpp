/*
 * Drives the hints from game and input events: a level start plays the first item, a touch hides
 * the current item and starts the level, and enough dragging or the level's end removes the
 * steering hint. Two flags carry that steering hint through a level: it is pending from the level
 * start until the first touch, then shown until it is hidden.
 */
#include "game/ui/TutorialController.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/input/InputSystem.h"
#include "game/persistence/SLS.h"

namespace Vantor::UI {

void TutorialController::OnFirstFrame() {
  for (auto& item : tutorialItems)
    if (TutorialItem* t = item.Get()) t->Node().SetActive(false);
  if (TutorialItem* hint = holdToMove.Get()) hint->Node().SetActive(false);
  if (GameC* game = GameC::Instance.Get()) {
    game->OnLevelStart.Subscribe(this, &TutorialController::ShowTutorial);
    game->OnLevelEnd.Subscribe(this, &TutorialController::Pass);
    game->OnLevelEnd.Subscribe(this, &TutorialController::HideHoldToMove);
  }
  if (InputSystem* input = InputSystem::Instance.Get()) {
    input->OnTouch.Subscribe(this, &TutorialController::HideTutorial);
    input->OnDragAction.Subscribe(this, &TutorialController::OnDrag);
  }
}

TutorialItem* TutorialController::ItemAt(int index) const {
  // The index may come from scene data, so one outside the list gives null, which the callers test
  // for. Negative values are rejected before the cast, which would turn them into huge unsigned
  // numbers.
  if (index < 0 || static_cast<std::size_t>(index) >= tutorialItems.size()) return nullptr;
  return tutorialItems[static_cast<std::size_t>(index)].Get();
}

void TutorialController::ShowTutorial(int levelNumber) {
  currentTutorialNumber = 0;
  if (TutorialItem* first = ItemAt(0)) first->Play();
  HideHoldToMove();
  // The comparison is strict: with the default limit of 1, level 0 gets the steering hint and
  // level 1 does not.
  holdToMovePending = levelNumber < holdToMoveLevels;
}

void TutorialController::HideTutorial() {
  if (TutorialItem* current = ItemAt(currentTutorialNumber)) current->Hide();
  if (LevelController* level = LevelController::Instance.Get()) level->LevelStart();
  // The run has begun: now show how to steer it (once, on the level's first tap).
  if (holdToMovePending) {
    // Cleared at once so that later touches in the same level neither replay the hint nor reset
    // the drag total.
    holdToMovePending = false;
    if (TutorialItem* hint = holdToMove.Get()) {
      hint->Play();
      holdToMoveShown = true;
      draggedSinceShown = 0;
    }
  }
}

void TutorialController::OnDrag(Vec2 screenDelta) {
  if (!holdToMoveShown) return;
  const float perDesignPixel = GetWorld().ScreenScale() > 0 ? GetWorld().ScreenScale() : 1.0f;
  // Distances add up whatever their direction, so swinging left and right also counts. At a screen
  // scale of 2, a sideways drag of 48 pixels adds 24 and reaches the limit.
  draggedSinceShown += std::abs(screenDelta.x) / perDesignPixel;
  if (draggedSinceShown >= kDragToLearn) HideHoldToMove();
}

void TutorialController::HideHoldToMove(bool) {
  if (!holdToMoveShown) return;
  holdToMoveShown = false;
  if (TutorialItem* hint = holdToMove.Get()) hint->Hide();
}

void TutorialController::Pass(bool) {
  if (GameC* game = GameC::Instance.Get())
    game->OnLevelEnd.Unsubscribe(this, &TutorialController::Pass);
  // A pass is recorded once: runs after the first would otherwise grow the list for ever.
  auto& passed = SLS::Data().TutorialData.Passed.Value();
  if (std::find(passed.begin(), passed.end(), currentTutorialNumber) == passed.end())
    passed.push_back(currentTutorialNumber);
  SLS::Save();
}

}  // namespace Vantor::UI
