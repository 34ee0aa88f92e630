#pragma once
#include "core/Ref.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "game/ui/TutorialItem.h"

namespace Vantor::UI {

/// Tap-to-play hint: the hand taps (shrinks and grows back) while a circle beside it flashes,
/// once every 2 × moveTime + interval seconds.
class Tutorial_TapToPlay : public TutorialItem {
 public:
  static void Describe(TypeBuilder<Tutorial_TapToPlay>& b) {
    b.Field("hand", &Tutorial_TapToPlay::hand)
        .Field("circle", &Tutorial_TapToPlay::circle)
        .Field("moveTime", &Tutorial_TapToPlay::moveTime)
        .Field("interval", &Tutorial_TapToPlay::interval);
  }
  void Play() override;

 private:
  void Cycle();

  Ref<RectNode> hand;
  Ref<ImageView> circle;
  float moveTime = 0;
  float interval = 0;
};

}  // namespace Vantor::UI
