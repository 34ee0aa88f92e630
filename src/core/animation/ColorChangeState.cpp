/*
 * Flashes a renderer's colour when a named trigger turns up in an animator's log. Each Update
 * first goes through the log entries it has not seen yet, then, while a flash runs, adds the frame
 * time and writes a blend of the saved colour and the flash colour.
 */
#include "core/animation/ColorChangeState.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/animation/Animator.h"
#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"
#include "core/render/Renderer.h"

void ColorChangeState::OnFirstFrame() {
  if (!animator) animator = Ref<Animator>(Node().GetComponent<Animator>());
  if (!renderer) renderer = Ref<Renderer>(Node().GetComponent<Renderer>());
  // Triggers set before this behaviour ran still count.
}

void ColorChangeState::Update() {
  if (Animator* a = animator.Get()) {
    const auto& log = a->TriggerLog();
    for (; seen_ < log.size(); ++seen_) {
      if (log[seen_] != trigger) continue;
      if (Renderer* r = renderer.Get()) {
        // A trigger during a flash restarts the clock but keeps the saved colour; reading it again
        // would take a blended colour as the base.
        if (!running_) base_ = r->GetColor();
        running_ = true;
        elapsed_ = 0;
        ++changes_;
      }
    }
  }
  if (!running_) return;
  Renderer* r = renderer.Get();
  if (!r) {
    running_ = false;
    return;
  }
  elapsed_ += GetWorld().GetTime().DeltaTime();
  // A duration of 0 skips the division and gives t = 1, so the flash ends in the frame it starts.
  const float t = duration > 0 ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
  // Up to the flash colour in the first half, back in the second.
  const float k = t < 0.5f ? t * 2 : (1 - t) * 2;
  r->SetColor(base_ + (color - base_) * k);
  if (t >= 1) {
    r->SetColor(base_);
    running_ = false;
  }
}

void ColorChangeState::Describe(TypeBuilder<ColorChangeState>& b) {
  b.Field("animator", &ColorChangeState::animator)
      .Field("renderer", &ColorChangeState::renderer)
      .Field("trigger", &ColorChangeState::trigger)
      .Field("color", &ColorChangeState::color)
      .Field("duration", &ColorChangeState::duration, field_checks::NonNegative);
}
