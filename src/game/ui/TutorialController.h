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
class TutorialController : public Behaviour {
 public:
  static void Describe(TypeBuilder<TutorialController>& b) {
    b.Field("tutorialItems", &TutorialController::tutorialItems)
        .Field("currentTutorialNumber", &TutorialController::currentTutorialNumber);
  }
  void OnFirstFrame() override;

 private:
  void ShowTutorial(int levelNumber);
  void HideTutorial();
  void Pass(bool playerWin);
  TutorialItem* ItemAt(int index) const;

  std::vector<Ref<TutorialItem>> tutorialItems;
  int currentTutorialNumber = 0;
};

}  // namespace Vantor::UI
