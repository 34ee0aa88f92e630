#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/ImageView.h"
#include "core/ui/TextLabel.h"

namespace Vantor::UI {

/// A filled bar with a text: the bar's fill amount shows the progress, the text shows it
/// through `format` ("{0} %": the percentage; "{0}/{1}": current out of count).
class ProgressBar : public Behaviour {
 public:
  /// Shows a fraction 0..1: fill `progress`, text with {0} = progress × 100.
  void SetProgress(float progress);
  /// Shows `current` out of `count`: fill current / count (0 when count is 0 or less), text
  /// with {0} = current and {1} = count.
  void SetProgress(int current, int count);
  /// `SetProgress(0.0)`.
  void Reset() { SetProgress(0.0f); }

  /// Scene-data fields "bar", "text", "format"; method "Reset".
  static void Describe(TypeBuilder<ProgressBar>& b) {
    b.Field("bar", &ProgressBar::bar)
        .Field("text", &ProgressBar::text)
        .Field("format", &ProgressBar::format)
        .Method("Reset", &ProgressBar::Reset);
  }

 protected:
  void InitInternal() { SetProgress(0.0f); }

 private:
  Ref<ImageView> bar;
  Ref<TextLabel> text;
  std::string format = "{0} %";
};

}  // namespace Vantor::UI
