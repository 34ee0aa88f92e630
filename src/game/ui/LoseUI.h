#pragma once
#include "core/Ref.h"
#include "core/ui/ButtonView.h"
#include "game/ui/FadeGroupUI.h"

/// The lose screen. Its button (wired to `Hide` in scene data) replays the level.
class LoseUI : public FadeGroupUI {
 public:
  /// Fades in, then makes the button pressable.
  void Show() override;
  /// Fades out, makes the button not pressable and restarts the level.
  void Hide() override;
  /// The continue button (may be null).
  ButtonView* Button() const { return button.Get(); }

  /// Scene-data fields "button" plus the panel's.
  static void Describe(TypeBuilder<LoseUI>& b) {
    b.Inherit<FadeGroupUI>().Field("button", &LoseUI::button);
  }

 private:
  Ref<ButtonView> button;
};
