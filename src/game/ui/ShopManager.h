#pragma once
#include "game/ui/FadeGroupUI.h"

/// The shop panel: a fading panel with no content or behaviour of its own; scene wiring alone
/// shows and hides it.
class ShopManager : public FadeGroupUI {
 public:
  static void Describe(TypeBuilder<ShopManager>& b) { b.Inherit<FadeGroupUI>(); }
};
