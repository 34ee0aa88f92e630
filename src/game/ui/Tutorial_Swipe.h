#pragma once
#include "core/Ref.h"
#include "core/ui/ImageView.h"
#include "game/ui/TutorialItem.h"

namespace Vantor::UI {

/// Swipe hint: its animation comes from scene data; playing only shows it.
class Tutorial_Swipe : public TutorialItem {
 public:
  static void Describe(TypeBuilder<Tutorial_Swipe>& b) {
    b.Field("hand", &Tutorial_Swipe::hand).Field("moveTime", &Tutorial_Swipe::moveTime);
  }
  void Play() override { TutorialItem::Play(); }

 private:
  Ref<ImageView> hand;
  float moveTime = 0;
};

}  // namespace Vantor::UI
