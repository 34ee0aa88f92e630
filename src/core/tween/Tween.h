#pragma once
#include <algorithm>
#include <functional>
#include <memory>

#include "core/Object.h"
#include "core/Ref.h"
#include "core/tween/Ease.h"

class Tween;
class TweenSequence;
class TweenService;

/// Shared handle to a running tween. The service (or the sequence it was added to) holds one
/// while the tween runs; callers may keep theirs to query or kill it. A finished or killed tween
/// drops its getter, setter and callbacks at the service's next step, so handles captured in
/// its own callbacks do not keep it alive.
using TweenPtr = std::shared_ptr<Tween>;

/// How a tween with several loops plays each loop after the first.
enum class LoopType {
  Restart,      ///< every loop plays from the start value to the end value again
  Yoyo,         ///< odd loops play backwards, from the end value to the start value
  Incremental,  ///< every loop continues from where the previous one ended, by the same change
};

/// One running value animation of the tween service: start value, end value, duration, ease,
/// delay, loops and callbacks. Made by `TweenService` (To, ScaleTo, RotateBy, MoveTo, Sequence);
/// never constructed by game code. Main thread only.
///
/// Timeline: the tween begins on the first service step after it was made (after its delay, if
/// any); only then does it read its start value, so a tween appended to a sequence starts from
/// the value at its turn. Each step advances it by the step's scaled seconds; the last step of
/// the last loop writes exactly the end value. A duration of 0 completes on the first step.
/// A tween with a target (`SetTarget`, or the node of a node tween) whose target has been
/// destroyed stops quietly: no further writes and no callbacks.
///
/// Setters return the tween so calls can be chained: `tweens.To(...)->SetEase(Ease::Linear)
/// .SetLoops(-1, LoopType::Yoyo).OnComplete(fn);`. Settings are meant to be made before the
/// tween begins; a tween appended to a sequence must be configured before it is appended.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  /// Easing curve of each loop. Defaults to the service's default ease (OutQuad unless changed);
  /// sequences default to Linear.
  Tween& SetEase(Ease ease);
  /// Number of loops (1 by default; 0 counts as 1; -1 or less loops forever) and how each
  /// loop after the first plays. Inside a sequence, a tween looping forever plays once.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  /// Seconds of game time to wait before beginning (once, not per loop). Negative counts as 0.
  Tween& SetDelay(float seconds);
  /// Ties the tween to an object: once the object is destroyed the tween stops quietly.
  /// Set it whenever the setter or a callback touches that object.
  Tween& SetTarget(Ref<Object> target);

  /// Called once when the tween begins (after its delay, right after reading its start value).
  Tween& OnStart(std::function<void()> fn);
  /// Called once per step in which the tween wrote a value, after the write.
  Tween& OnUpdate(std::function<void()> fn);
  /// Called each time a loop ends (also after the last loop, before OnComplete).
  Tween& OnStepComplete(std::function<void()> fn);
  /// Called once when the last loop ends (never for a tween looping forever, unless it is
  /// killed with `complete`).
  Tween& OnComplete(std::function<void()> fn);

  /// Stops the tween. With `complete` it first jumps to its end (the end of the last loop, or
  /// of the current loop when looping forever), writing the end value and calling its
  /// update, step-complete and complete callbacks. Killing twice is harmless. May be called
  /// from any callback, including the tween's own.
  void Kill(bool complete = false);
  /// Stops advancing until `Play`. Ignored for a tween inside a sequence (the sequence drives it).
  Tween& Pause();
  /// Resumes a paused tween.
  Tween& Play();

  /// True until the tween completes or is killed (or its target dies).
  bool IsActive() const { return !killed_ && !finished_; }
  /// Active and not paused.
  bool IsPlaying() const { return IsActive() && !paused_; }
  /// True once the last loop has ended (not set by a plain kill).
  bool IsComplete() const { return finished_; }
  /// True once the tween has begun (its delay is over and its start value read).
  bool IsStarted() const { return started_; }
  /// True while the tween belongs to a sequence.
  bool IsInSequence() const { return nested_; }

  /// Seconds played so far, over all loops, excluding the delay.
  float Elapsed() const;
  /// Seconds of one loop.
  float Duration() const { return duration_; }
  /// Seconds of delay before beginning.
  float Delay() const { return delay_; }
  /// Loop count as set (-1 for forever).
  int Loops() const { return loops_; }
  /// Loops finished so far.
  int CompletedLoops() const { return finished_ ? loops_ : loopIndex_; }
  LoopType GetLoopType() const { return loopType_; }
  Ease GetEase() const { return ease_; }
  /// The object this tween is tied to (empty when none, or once destroyed).
  const Ref<Object>& Target() const { return target_; }

 protected:
  /// Made by the service; `duration` in seconds (negative counts as 0).
  explicit Tween(float duration);

  /// Reads the start value. Called once, when the tween begins.
  virtual void Begin() {}
  /// Writes the value of loop `loopIndex` (0-based) at `eased` progress: the ease applied to
  /// the loop's linear progress, already reversed for the backward loops of a yoyo.
  virtual void Apply(int loopIndex, float eased) = 0;
  /// A new loop starts after the previous one ended (the next Apply is of the new loop).
  virtual void OnLoopRestart() {}
  /// The tween is put back to its start by its sequence (a restart loop of the sequence),
  /// without writing anything.
  virtual void OnRewind() {}
  /// Drops captured getters, setters and callbacks of the subclass.
  virtual void ReleaseResources() {}
  /// Changes the length of one loop (sequences grow as items are added).
  void SetDurationInternal(float seconds) { duration_ = seconds; }

 private:
  friend class TweenService;
  friend class TweenSequence;

  // Driving, by the service or the owning sequence.
  /// Moves the tween `dt` seconds forward (infinite: to its end), firing callbacks on the way.
  void Advance(float dt);
  /// Moves a tween of a sequence forward to local time `local` (its end when past its span).
  void AdvanceTo(float local);
  /// Moves a tween of a sequence backward to local time `local`.
  void SeekBack(float local);
  /// Back to local time 0 without writing (its sequence restarts).
  void Rewind();
  /// Local time: delay elapsed plus time played.
  float LocalTime() const {
    return delayElapsed_ + static_cast<float>(loopIndex_) * duration_ + loopPos_;
  }
  /// Length of delay plus every loop, for a tween inside a sequence (forever counts as once).
  float Span() const { return delay_ + duration_ * static_cast<float>(loops_ < 0 ? 1 : loops_); }
  bool TargetAlive() const { return !hasTarget_ || target_.Get() != nullptr; }
  /// Drops every function this tween holds (breaks handle cycles); the tween stays inspectable.
  void Release();
  // EasedProgress and Fire run in every step of every tween; left to itself the compiler keeps
  // them out of line in Advance, hence the attribute.
  /// The ease applied to the current loop's progress (reversed on the backward loops of a yoyo).
  [[gnu::always_inline]] float EasedProgress() const {
    float p = duration_ > 0 ? std::clamp(loopPos_ / duration_, 0.0f, 1.0f) : 1.0f;
    if (loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1) p = 1.0f - p;
    return EaseValue(ease_, p);
  }
  /// Calls `fn` when set; false once the tween is killed (by the callback or by its target dying).
  [[gnu::always_inline]] bool Fire(const std::function<void()>& fn) {
    if (fn) Call(fn);
    // A callback may have destroyed the target: from then on the tween is silent.
    if (!killed_ && !TargetAlive()) killed_ = true;
    return !killed_;
  }

  /// Runs a callback; out of line, so that the common case of no callback stays small.
  static void Call(const std::function<void()>& fn);

  float duration_;
  float delay_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  Ref<Object> target_;
  bool hasTarget_ = false;

  std::function<void()> onStart_;
  std::function<void()> onUpdate_;
  std::function<void()> onStepComplete_;
  std::function<void()> onComplete_;

  float delayElapsed_ = 0;
  int loopIndex_ = 0;
  float loopPos_ = 0;
  bool started_ = false;
  bool finished_ = false;
  bool killed_ = false;
  bool paused_ = false;
  bool nested_ = false;
  bool inAdvance_ = false;
  bool completeRequested_ = false;
};
