#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "core/tween/Tween.h"

class TweenSequence;
/// Shared handle to a sequence; see `TweenPtr`.
using SequencePtr = std::shared_ptr<TweenSequence>;

/// A timeline of tweens, intervals and callbacks that plays as one tween: it has its own delay,
/// loops, ease (Linear by default), callbacks and kill. Make it with `TweenService::Sequence()`;
/// like a tween it starts on the service's next step. Tweens added to it are driven by it, no
/// longer by the service: each begins (reads its start value) when the sequence's clock reaches
/// its place and is written exactly to its end before any item placed later starts. Pausing a
/// tween inside a sequence has no effect; killing it removes it from the play.
///
/// Loops: Restart (and Incremental, which plays as Restart) puts every item back to its start
/// without writing and plays the timeline again: value tweens jump back to the start value they
/// read the first time, relative rotations turn again from wherever the node is. Yoyo plays the
/// timeline backwards on odd loops. Callbacks fire when the clock passes them going forward.
///
/// Only a tween that has not begun, is active, and is in no other sequence can be added; any
/// other is ignored. Set a tween's delay and loops before adding it (its length is taken then).
/// A tween looping forever plays once inside a sequence. Main thread only.
class TweenSequence final : public Tween {
 public:
  /// Made by `TweenService::Sequence()`, which drives it; a sequence made otherwise never plays.
  TweenSequence();
  ~TweenSequence() override;

  /// Places `tween` at the end of the timeline so far.
  TweenSequence& Append(const TweenPtr& tween);
  /// Places `tween` at the start time of the item added last (plays alongside it).
  TweenSequence& Join(const TweenPtr& tween);
  /// Places `tween` at `atSeconds` from the start of the timeline (negative counts as 0).
  TweenSequence& Insert(float atSeconds, const TweenPtr& tween);
  /// The same, for a tween reached through its chained setters
  /// (`seq->Append(tweens.RotateBy(node, turn, 2)->SetEase(Ease::Linear))`).
  TweenSequence& Append(Tween& tween) { return Append(Handle(tween)); }
  TweenSequence& Join(Tween& tween) { return Join(Handle(tween)); }
  TweenSequence& Insert(float atSeconds, Tween& tween) { return Insert(atSeconds, Handle(tween)); }
  /// Adds `seconds` of nothing at the end of the timeline.
  TweenSequence& AppendInterval(float seconds);
  /// Calls `fn` when the clock reaches the end of the timeline so far.
  TweenSequence& AppendCallback(std::function<void()> fn);
  /// Calls `fn` when the clock reaches `atSeconds`.
  TweenSequence& InsertCallback(float atSeconds, std::function<void()> fn);
  /// Number of tweens and callbacks placed so far.
  std::size_t ItemCount() const { return items_.size() + pending_.size(); }

  // The tween settings again, returning the sequence so that Append can follow in a chain.
  TweenSequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
  TweenSequence& SetLoops(int count, LoopType type = LoopType::Restart) {
    Tween::SetLoops(count, type);
    return *this;
  }
  TweenSequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
  TweenSequence& SetTarget(Ref<Object> target) { Tween::SetTarget(std::move(target)); return *this; }
  TweenSequence& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
  TweenSequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
  TweenSequence& OnStepComplete(std::function<void()> fn) {
    Tween::OnStepComplete(std::move(fn));
    return *this;
  }
  TweenSequence& OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
  }
  TweenSequence& Pause() { Tween::Pause(); return *this; }
  TweenSequence& Play() { Tween::Play(); return *this; }

 protected:
  void Apply(int loopIndex, float eased) override;
  void OnLoopRestart() override;
  void OnRewind() override;
  void ReleaseResources() override;

 private:
  friend class TweenService;
  struct Item {
    float at = 0;
    TweenPtr tween;                  // a tween, or
    std::function<void()> callback;  // a callback
    bool fired = false;
  };
  static TweenPtr Handle(Tween& tween) { return tween.weak_from_this().lock(); }
  bool Adopt(const TweenPtr& tween);
  void Add(Item item);
  void MergePending();
  void SeekForward(float target, bool toEnd);
  /// True when a start or end of an item lies strictly between the clock and `target`.
  bool CrossesItemEnds(float target) const;
  /// Walks to each of those in time order.
  void WalkItemEndsBefore(float target);
  void SeekBackward(float target);
  /// Brings every item up to (down to) clock time `stop`; false once the sequence is killed.
  bool WalkForward(float stop, bool toEnd);
  bool WalkBackward(float stop);
  void ResetItems(bool rewindTweens);
  bool Contains(const Tween* t) const;
  /// Kills the tweens inside (at any depth) tied to `target`; returns how many.
  std::size_t KillTarget(const Object* target, bool complete);

  std::vector<Item> items_;    // by start time; equal times keep the order they were added in
  std::vector<Item> pending_;  // added while the timeline is being played; merged after
  float length_ = 0;           // end of the timeline so far
  float lastStart_ = 0;        // where Join places
  float cursor_ = 0;           // the clock within the current loop, seconds
  bool seeking_ = false;
};
