#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "game/ui/TutorialItem.h"

namespace Vantor::UI {

/// Shows the first tutorial hint at every level start and starts the run on a touch: the touch
/// hides the hint and tells the level state that the level has started. Records one pass per
/// program run at the first level end.
///
/// On the first levels (below `holdToMoveLevels`, counted from 0) the tap that starts the run
/// also plays `holdToMove`, the hint that dragging steers; it goes at the player's first real
/// drag (`kDragToLearn` design pixels sideways) or at the level's end.
class TutorialController : public Behaviour {
 public:
  static void Describe(TypeBuilder<TutorialController>& b) {
    b.Field("tutorialItems", &TutorialController::tutorialItems)
        .Field("currentTutorialNumber", &TutorialController::currentTutorialNumber)
        .Field("holdToMove", &TutorialController::holdToMove)
        .Field("holdToMoveLevels", &TutorialController::holdToMoveLevels);
  }
  void OnFirstFrame() override;

 private:
  void ShowTutorial(int levelNumber);
  void HideTutorial();
  void Pass(bool playerWin);
  void OnDrag(Vec2 screenDelta);
  void HideHoldToMove(bool playerWin = false);
  TutorialItem* ItemAt(int index) const;

  /// Sideways finger travel, in design pixels, that counts as having learned to steer.
  static constexpr float kDragToLearn = 24.0f;

  std::vector<Ref<TutorialItem>> tutorialItems;
  int currentTutorialNumber = 0;
  Ref<TutorialItem> holdToMove;
  int holdToMoveLevels = 1;
  bool holdToMovePending = false;  // this level's first tap is still to come
  bool holdToMoveShown = false;
  float draggedSinceShown = 0;
};

}  // namespace Vantor::UI
