#pragma once
#include "core/Ref.h"
#include "core/ui/RectNode.h"
#include "game/ui/TutorialItem.h"

namespace Vantor::UI {

/// Hold-to-move hint: the hand presses, swings right, left and back to the middle, and lifts,
/// once every interval + 2 × moveTime + 2 × pressTime seconds.
class Tutorial_HoldToMove : public TutorialItem {
 public:
  static void Describe(TypeBuilder<Tutorial_HoldToMove>& b) {
    b.Field("hand", &Tutorial_HoldToMove::hand)
        .Field("moveTime", &Tutorial_HoldToMove::moveTime)
        .Field("pressTime", &Tutorial_HoldToMove::pressTime)
        .Field("interval", &Tutorial_HoldToMove::interval);
  }
  void Play() override;

 private:
  void Cycle();

  Ref<RectNode> hand;
  float moveTime = 0;
  float pressTime = 0;
  float interval = 0;
};

}  // namespace Vantor::UI
