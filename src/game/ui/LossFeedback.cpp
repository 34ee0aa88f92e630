/*
 * Plays a short effect after a lost level: a time-scale hold, a fading flash and a decaying shake,
 * all timed by since_. A loss sets it to 0, LateUpdate() advances it and applies the parts, and a
 * negative value means idle. Settle() cuts the effect short when a level starts or the component
 * is destroyed.
 */
#include "game/ui/LossFeedback.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/ui/ImageView.h"
#include "game/flow/GameC.h"
#include "game/util/Extensions.h"

namespace Vantor::UI {

void LossFeedback::OnFirstFrame() {
  if (GameC* game = GameC::Instance.Get()) {
    game->OnLevelEnd.Subscribe(this, &LossFeedback::OnLevelEnd);
    game->OnLevelStart.Subscribe(this, &LossFeedback::OnLevelStart);
  }
  if (ImageView* f = flash.Get()) f->SetColor(Extensions::WithAlpha(f->GetColor(), 0.0f));
}

void LossFeedback::OnDestroyed() {
  if (GameC* game = GameC::Instance.Get()) {
    game->OnLevelEnd.Unsubscribe(this, &LossFeedback::OnLevelEnd);
    game->OnLevelStart.Unsubscribe(this, &LossFeedback::OnLevelStart);
  }
  Settle();
}

void LossFeedback::OnLevelEnd(bool playerWon) {
  // A second loss during the effect is ignored, or shakeRest_ could be taken from a shaken
  // position.
  if (playerWon || since_ >= 0) return;
  since_ = 0;
  if (SceneNode* s = shake.Get()) shakeRest_ = s->LocalPosition();
  if (hitStopTime > 0) {
    GetWorld().GetTime().SetTimeScale(hitStopTimeScale);
    holding_ = true;
  }
}

void LossFeedback::OnLevelStart(int) { Settle(); }

void LossFeedback::Settle() {
  // When idle, the time scale and the node's position are left alone.
  if (since_ < 0) return;
  since_ = -1;
  if (holding_) GetWorld().GetTime().SetTimeScale(1.0f);
  holding_ = false;
  if (ImageView* f = flash.Get()) f->SetColor(Extensions::WithAlpha(f->GetColor(), 0.0f));
  if (SceneNode* s = shake.Get()) s->SetLocalPosition(shakeRest_);
}

void LossFeedback::LateUpdate() {
  if (since_ < 0) return;
  // Unscaled time, because with a time scale of 0 a scaled clock would stand still and the hold
  // would never end.
  since_ += GetWorld().GetTime().UnscaledDeltaTime();
  if (holding_ && since_ >= hitStopTime) {
    GetWorld().GetTime().SetTimeScale(1.0f);
    holding_ = false;
  }
  if (ImageView* f = flash.Get()) {
    // Falls linearly: with flashTime 0.4 and since_ 0.1, k is 0.75. A time of zero or less means
    // no flash and avoids the division.
    const float k = flashTime > 0 ? std::clamp(1.0f - since_ / flashTime, 0.0f, 1.0f) : 0.0f;
    f->SetColor(Extensions::WithAlpha(f->GetColor(), flashAlpha * k));
  }
  if (SceneNode* s = shake.Get()) {
    const float k = shakeTime > 0 ? std::clamp(1.0f - since_ / shakeTime, 0.0f, 1.0f) : 0.0f;
    // Two quick incommensurate wobbles: a jolt, not a sway, that dies away.
    const float t = since_ * 60.0f;
    const Vec3 offset(std::sin(t * 1.7f), std::sin(t * 2.3f + 1.0f) * 0.6f, 0.0f);
    // Offsets from the stored rest position, so steps do not accumulate; squaring k leaves a
    // quarter of the strength at half time.
    s->SetLocalPosition(shakeRest_ + offset * (shakeAmount * k * k));
  }
  // After the longest time the hold is released and the flash alpha is 0, so just the position
  // needs resetting.
  if (since_ >= std::max({hitStopTime, flashTime, shakeTime})) {
    // Done: the image and the camera stay at rest until the next loss.
    if (SceneNode* s = shake.Get()) s->SetLocalPosition(shakeRest_);
    since_ = -1;
  }
}

}  // namespace Vantor::UI
