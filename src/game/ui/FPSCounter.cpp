#include "game/ui/FPSCounter.h"

#include "core/Time.h"
#include "core/World.h"
#include "game/ui/TextFormat.h"

Routine FPSCounter::Count() {
  // One routine for the counter's whole life: each pass counts the frames of one second.
  for (;;) {
    int frames = 0;
    // Summed in double: sixty float steps of 1/60 s add up to just under 1 s and would show 61.
    double summed = 0;
    co_await NextFrame{};
    for (;;) {
      summed += GetWorld().GetTime().DeltaTime();
      ++frames;
      if (summed >= 1.0f) break;
      co_await NextFrame{};
    }
    if (TextLabel* t = counterText.Get()) t->SetText(TextFormat::Apply("{0}", frames));
  }
}
