#pragma once
#include "game/ui/FadeGroupUI.h"

/// The shop panel: a fading panel with no behaviour of its own. Its content is scene data: one
/// ShopItem per look in a row per kind, and a close button wired to `Hide`; the menu's shop
/// button (ShopButton) is wired to `Show`.
class ShopManager : public FadeGroupUI {
 public:
  static void Describe(TypeBuilder<ShopManager>& b) { b.Inherit<FadeGroupUI>(); }
};
