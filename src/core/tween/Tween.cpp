#include "core/tween/Tween.h"

#include <algorithm>
#include <limits>

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A tween of a sequence counts as at its end when the sequence's clock is this close to it;
// sums and differences of float start times rarely come out exact.
constexpr float kEndTolerance = 1e-5f;
// A tween looping forever with a tiny duration could otherwise loop millions of times in one
// long step; past this many loop ends the rest of the step is dropped.
constexpr int kMaxLoopsPerStep = 1000;

// Clears a flag when the enclosing scope ends, however it ends.
struct FlagScope {
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  bool& flag;
};
}  // namespace

Tween::Tween(float duration) : duration_(duration > 0 ? duration : 0) {}

Tween::~Tween() = default;

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  loops_ = count < 0 ? -1 : std::max(count, 1);
  // A sequence needs a finite length for each of its tweens.
  if (nested_ && loops_ < 0) loops_ = 1;
  loopType_ = type;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  delay_ = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
  target_ = std::move(target);
  hasTarget_ = true;
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  onStart_ = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  onUpdate_ = std::move(fn);
  return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
  onStepComplete_ = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return *this;
}

Tween& Tween::Pause() {
  paused_ = true;
  return *this;
}

Tween& Tween::Play() {
  paused_ = false;
  return *this;
}

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  if (complete) {
    completeRequested_ = true;
    // Inside its own step the running Advance sees the request and finishes the tween.
    if (inAdvance_) return;
    Advance(kInfinity);
    // A dead target or a callback may have stopped it short of its end; it is over either way.
    if (IsActive()) killed_ = true;
    return;
  }
  killed_ = true;
}

float Tween::Elapsed() const {
  const int loops = finished_ ? std::max(loops_, 1) - 1 : loopIndex_;
  return static_cast<float>(loops) * duration_ + loopPos_;
}

void Tween::Call(const std::function<void()>& fn) { fn(); }

void Tween::Advance(float dt) {
  if (!IsActive() || inAdvance_) return;
  if (!(dt >= 0)) dt = 0;
  FlagScope scope(inAdvance_);
  if (!TargetAlive()) {
    killed_ = true;  // quietly: the object it animates is gone
    return;
  }
  if (completeRequested_) dt = kInfinity;

  if (delayElapsed_ < delay_) {
    delayElapsed_ += dt;
    if (delayElapsed_ < delay_) return;
    dt = delayElapsed_ - delay_;
    delayElapsed_ = delay_;
  }
  if (!started_) {
    started_ = true;
    Begin();
    if (!Fire(onStart_)) return;
  }

  int loopEnds = 0;
  for (;;) {
    if (completeRequested_) {
      dt = kInfinity;
      if (loops_ < 0) loops_ = loopIndex_ + 1;
    }
    const float remaining = duration_ - loopPos_;
    if (dt < remaining) {
      loopPos_ += dt;
      if (!TargetAlive()) {
        killed_ = true;
        return;
      }
      Apply(loopIndex_, EasedProgress());
      if (killed_) return;
      if (completeRequested_) continue;
      if (!Fire(onUpdate_)) return;
      if (completeRequested_) continue;
      return;
    }

    // This loop ends within the step: write its exact end first.
    dt -= remaining;
    loopPos_ = duration_;
    if (!TargetAlive()) {
      killed_ = true;
      return;
    }
    Apply(loopIndex_, EasedProgress());
    if (killed_) return;
    if (loops_ >= 0 && loopIndex_ + 1 >= loops_) {
      finished_ = true;
      if (!Fire(onUpdate_)) return;
      if (!Fire(onStepComplete_)) return;
      Fire(onComplete_);
      return;
    }
    if (!Fire(onStepComplete_)) return;
    ++loopIndex_;
    loopPos_ = 0;
    OnLoopRestart();
    // A step that ends right on a loop's end leaves that end on show. Zero-length loops
    // repeating forever advance one loop per step instead of spinning.
    const bool endless = loops_ < 0;
    const bool stepUsed = duration_ > 0 ? dt <= 0 : endless;
    if (!completeRequested_ && (stepUsed || (endless && ++loopEnds >= kMaxLoopsPerStep))) {
      Fire(onUpdate_);
      return;
    }
  }
}

void Tween::AdvanceTo(float local) {
  if (!IsActive()) return;
  const float span = Span();
  if (local >= span - kEndTolerance) {
    Advance(kInfinity);
    return;
  }
  const float now = LocalTime();
  if (local > now || !started_) Advance(std::max(local - now, 0.0f));
}

void Tween::SeekBack(float local) {
  if (!started_ || killed_ || inAdvance_) return;
  local = std::max(local, 0.0f);
  if (local >= LocalTime()) return;
  FlagScope scope(inAdvance_);
  finished_ = false;
  const float t = local - delay_;
  if (t <= 0 || duration_ <= 0) {
    delayElapsed_ = std::min(local, delay_);
    loopIndex_ = 0;
    loopPos_ = 0;
  } else {
    delayElapsed_ = delay_;
    const int lastLoop = std::max(loops_, 1) - 1;
    // Compared as a float first: for a tiny duration the quotient is far beyond int range.
    const float loopsDone = t / duration_;
    loopIndex_ = loopsDone >= static_cast<float>(lastLoop) ? lastLoop : static_cast<int>(loopsDone);
    loopPos_ = std::clamp(t - static_cast<float>(loopIndex_) * duration_, 0.0f, duration_);
  }
  if (!TargetAlive()) {
    killed_ = true;
    return;
  }
  Apply(loopIndex_, EasedProgress());
  if (killed_) return;
  Fire(onUpdate_);
}

void Tween::Rewind() {
  if (killed_) return;
  delayElapsed_ = 0;
  loopIndex_ = 0;
  loopPos_ = 0;
  finished_ = false;
  OnRewind();
}

void Tween::Release() {
  onStart_ = nullptr;
  onUpdate_ = nullptr;
  onStepComplete_ = nullptr;
  onComplete_ = nullptr;
  ReleaseResources();
}
