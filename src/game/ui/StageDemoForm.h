#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "game/ui/ProgressBar.h"

/// A form holding a progress bar, which it resets when shown.
class StageDemoForm : public Behaviour {
 public:
  /// Scene-data field "ProgressBar".
  static void Describe(TypeBuilder<StageDemoForm>& b) {
    b.Field("ProgressBar", &StageDemoForm::ProgressBar);
  }

 protected:
  /// `Reset` of the bar.
  void ShowInternal() {
    if (Vantor::UI::ProgressBar* bar = ProgressBar.Get()) bar->Reset();
  }

 private:
  Ref<Vantor::UI::ProgressBar> ProgressBar;
};
