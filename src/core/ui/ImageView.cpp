#include "core/ui/ImageView.h"

#include <algorithm>
#include <cmath>

float ImageView::FillAmount() const {
  // NaN from a broken data file reads as empty rather than poisoning the renderer.
  if (std::isnan(fillAmount)) return 0.0f;
  return std::clamp(fillAmount, 0.0f, 1.0f);
}

void ImageView::SetFillAmount(float amount) {
  fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}
