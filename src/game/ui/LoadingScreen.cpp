#include "game/ui/LoadingScreen.h"

#include <cmath>

#include "core/Time.h"
#include "core/World.h"

void LoadingScreen::Update() {
  TextLabel* label = loadingTMP.Get();
  if (!label) return;
  const float t = static_cast<float>(GetWorld().GetTime().TimeSinceStart());
  // fmod keeps the dividend's sign, so a negative speed gives no dots.
  const float steps = std::floor(std::fmod(t * dotsSpeed, 4.0f));
  const int dots = std::isfinite(steps) && steps > 0 ? static_cast<int>(steps) : 0;
  std::string text = loadingText;
  for (int i = 0; i < dots; ++i) text += ".";
  label->SetText(std::move(text));
}
