#include "game/ui/ProgressBar.h"

#include "game/ui/TextFormat.h"

namespace Vantor::UI {

void ProgressBar::SetProgress(float progress) {
  if (ImageView* b = bar.Get()) b->SetFillAmount(progress);
  if (TextLabel* t = text.Get()) t->SetText(TextFormat::Apply(format, progress * 100.0f));
}

void ProgressBar::SetProgress(int current, int count) {
  // No count means no progress, not a division by zero.
  const float fill = count > 0 ? static_cast<float>(current) / static_cast<float>(count) : 0.0f;
  if (ImageView* b = bar.Get()) b->SetFillAmount(fill);
  if (TextLabel* t = text.Get()) t->SetText(TextFormat::Apply(format, current, count));
}

}  // namespace Vantor::UI
