/*
 * Runs timed callbacks, lerps and repeats as coroutines on a host behaviour. The operations wrap
 * their arguments in a factory lambda, which the returned item calls for a fresh body at each
 * start. In a lerp, a step function turns the factor into a value and passes it on or writes it,
 * `LerpFactory` ties that function to the clock of the host's world, and `LerpCor` drives it frame
 * by frame. Step functions are built during the operation's call, so start values are fixed then,
 * even for a chained step that runs much later.
 */
#include "game/util/RoutineTemplate.h"

#include <utility>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/Time.h"
#include "core/World.h"
#include "core/ui/GraphicView.h"

namespace {
using Callback = RoutineTemplate::Callback;
using FloatCallback = RoutineTemplate::FloatCallback;
using IndexCallback = RoutineTemplate::IndexCallback;

// Coroutine bodies take everything by value: their frames outlive the calls that made them.
Routine AfterNextFrameCor(Callback callback) {
  co_await NextFrame{};
  if (callback) callback();
}

Routine WaitAndDoCor(float time, Callback callback) {
  co_await Seconds{time};
  if (callback) callback();
}

Routine RepeatForeverCor(float interval, IndexCallback callback) {
  // There is no way out of this loop: the routine ends only when it is stopped from outside.
  for (int i = 0;; ++i) {
    if (callback) callback(i);
    co_await Seconds{interval};
  }
}

// Waits before each call, unlike the endless form. With 3 repetitions and an interval of 2, the
// callbacks come after about 2, 4 and 6 seconds, and `onEnd` directly follows the third.
Routine RepeatCountedCor(int repetitions, float interval, IndexCallback callback, Callback onEnd) {
  for (int i = 0; i < repetitions; ++i) {
    co_await Seconds{interval};
    if (callback) callback(i);
  }
  if (onEnd) onEnd();
}

// A lerp routine factory: each call makes a fresh body with the same arguments.
RoutineItem::RoutineFactory LerpFactory(Behaviour& host, float time, FloatCallback step,
                                        Callback onEnd, Settings settings) {
  // A plain pointer to the world's clock is kept, so the world must outlive each start and run of
  // the routine.
  const Time* clock = &host.GetWorld().GetTime();
  return [clock, time, step = std::move(step), onEnd = std::move(onEnd),
          settings = std::move(settings)]() {
    // The captures are copied into the body, not moved, because the factory may be called again
    // for a restart or a copied item.
    return RoutineTemplate::LerpCor(*clock, time, step, onEnd, settings);
  };
}

// from + (to − from) × k, except that the ends are the given values exactly: in floats the
// formula can miss `to` by an ulp at k = 1 (0.02 → 0.1 gives 0.099999994).
template <class V>
V LerpExact(const V& from, const V& to, float k) {
  if (k == 1.0f) return to;
  if (k == 0.0f) return from;
  // `k` is not clamped, so a curve that leaves 0..1 overshoots: from 2 to 4, a `k` of 1.5 gives 5.
  return from + (to - from) * k;
}

FloatCallback FloatStep(float from, float to, FloatCallback onValue) {
  return [from, to, onValue = std::move(onValue)](float k) {
    if (onValue) onValue(LerpExact(from, to, k));
  };
}

FloatCallback Vec3Step(const Vec3& from, const Vec3& to, RoutineTemplate::Vec3Callback onValue) {
  return [from, to, onValue = std::move(onValue)](float k) {
    if (onValue) onValue(LerpExact(from, to, k));
  };
}

FloatCallback ScaleStep(SceneNode& node, const Vec3& target, Axis axis) {
  const Vec3 start = node.LocalScale();
  return [ref = Ref<SceneNode>(&node), start, target, axis](float k) {
    SceneNode* n = ref.Get();
    if (!n) return;
    const Vec3 v = LerpExact(start, target, k);
    // Reading the live scale, not `start`, lets lerps on different axes of one node run side by
    // side: the one for X leaves alone the Y that the other has just written.
    Vec3 s = n->LocalScale();
    switch (axis) {
      case Axis::X: s.x = v.x; break;
      case Axis::Y: s.y = v.y; break;
      case Axis::Z: s.z = v.z; break;
      case Axis::XY: s.x = v.x; s.y = v.y; break;
      case Axis::XZ: s.x = v.x; s.z = v.z; break;
      case Axis::YZ: s.y = v.y; s.z = v.z; break;
      case Axis::ALL: s = v; break;
      default: return;
    }
    n->SetLocalScale(s);
  };
}

FloatCallback AlphaStep(GraphicView& graphic, float to) {
  const Color start = graphic.GetColor();
  const Color target(start.r, start.g, start.b, to);
  return [ref = Ref<GraphicView>(&graphic), start, target](float k) {
    // All four channels are written, so a colour set elsewhere during the fade is replaced by the
    // start colour at the next step.
    if (GraphicView* g = ref.Get()) g->SetColor(LerpExact(start, target, k));
  };
}

// An item that is not the head only carries its host and routine: `Then` copies both into a new
// linked step, and that copy is what runs.
RoutineTemplate::ChainItem MakeChainItem(Behaviour& host, bool chainHead,
                                         RoutineItem::RoutineFactory factory) {
  auto item = RoutineChainItem::Create(host, std::move(factory));
  if (item && chainHead) item->Start();
  return item;
}
}  // namespace

Routine RoutineTemplate::LerpCor(const Time& clock, float time, FloatCallback step, Callback onEnd,
                                 Settings s) {
  // The references stay valid across waits because `step` and `s` live in the same coroutine
  // frame. The curve is applied to the end reports too, so the last factor is the curve's value at
  // 1, or at 0 after a ping-pong.
  auto report = [&](float progress) {
    if (step) step(s.curve.Evaluate(progress));
  };
  if (s.delay > 0) {
    if (s.invokeOnceBeforeDelay) report(0);
    co_await Seconds{s.delay};
  }
  do {
    // Progress is only divided by `time` while 0 <= t < time (forward) or 0 < t <= time
    // (backward), so a time of 0 or less never divides by zero: it just reports the end.
    float t = 0;
    // With a `time` of 1 and frames of 0.4 seconds this reports 0, 0.4 and 0.8; then `t` is 1.2,
    // the loop ends and the end is reported in that same frame.
    while (t < time) {
      report(t / time);
      co_await NextFrame{};
      t += clock.DeltaTime();
    }
    if (!s.pingPong) {
      report(1);  // lands exactly on the end value however long the last frame was
    } else {
      // Restarting from `time` drops the forward overshoot. In the same example the way back
      // reports 1, 0.6 and 0.2, then 0 once `t` falls below zero.
      t = time;
      while (t > 0) {
        report(t / time);
        co_await NextFrame{};
        t -= clock.DeltaTime();
      }
      report(0);
    }
    if (onEnd) onEnd();
    // This wait also follows the last pass, so a chained step starts only after it. When `time` is
    // 0 or less it is the loop's only wait, and without it a repeating lerp would never give
    // control back.
    co_await Seconds{s.interval};
  } while (s.repeat);
}

RoutineItem RoutineTemplate::DoAfterNextFrameRoutine(Behaviour& host, Callback callback) {
  return RoutineItem(
      host, [callback = std::move(callback)]() { return AfterNextFrameCor(callback); }, true);
}

RoutineItem RoutineTemplate::WaitAndDoRoutine(Behaviour& host, float time, Callback callback) {
  return RoutineItem(
      host, [time, callback = std::move(callback)]() { return WaitAndDoCor(time, callback); },
      true);
}

RoutineItem RoutineTemplate::LerpRoutine(Behaviour& host, float time, float from, float to,
                                         FloatCallback onValue, Callback onEnd, Settings settings) {
  return RoutineItem(host,
                     LerpFactory(host, time, FloatStep(from, to, std::move(onValue)),
                                 std::move(onEnd), std::move(settings)),
                     true);
}

RoutineTemplate::ChainItem RoutineTemplate::LerpRoutine(Behaviour& host, bool chainHead, float time,
                                                        float from, float to, FloatCallback onValue,
                                                        Callback onEnd, Settings settings) {
  return MakeChainItem(host, chainHead,
                       LerpFactory(host, time, FloatStep(from, to, std::move(onValue)),
                                   std::move(onEnd), std::move(settings)));
}

RoutineTemplate::ChainItem RoutineTemplate::LerpRoutine(Behaviour& host, bool chainHead, float time,
                                                        const Vec3& from, const Vec3& to,
                                                        Vec3Callback onValue, Callback onEnd,
                                                        Settings settings) {
  return MakeChainItem(host, chainHead,
                       LerpFactory(host, time, Vec3Step(from, to, std::move(onValue)),
                                   std::move(onEnd), std::move(settings)));
}

// The start colour is read in this call, so a delay in `settings` does not postpone it, and
// starting a copy of the returned item fades from that same colour again.
RoutineItem RoutineTemplate::ChangeAlpha(Behaviour& host, float time, GraphicView& graphic, float to,
                                         Callback onEnd, Settings settings) {
  return RoutineItem(host,
                     LerpFactory(host, time, AlphaStep(graphic, to), std::move(onEnd),
                                 std::move(settings)),
                     true);
}

RoutineItem RoutineTemplate::ScaleTo(Behaviour& host, SceneNode& node, const Vec3& target,
                                     float time, Axis axis, Callback onEnd, Settings settings) {
  return RoutineItem(host,
                     LerpFactory(host, time, ScaleStep(node, target, axis), std::move(onEnd),
                                 std::move(settings)),
                     true);
}

// The start scale is read here, not when the step's turn comes. If a node at scale 1 gets a head
// to 2 and a next step to 3, both built at once, the second also runs from 1 to 3.
RoutineTemplate::ChainItem RoutineTemplate::ScaleTo(Behaviour& host, bool chainHead,
                                                    SceneNode& node, const Vec3& target, float time,
                                                    Axis axis, Callback onEnd, Settings settings) {
  return MakeChainItem(
      host, chainHead,
      LerpFactory(host, time, ScaleStep(node, target, axis), std::move(onEnd), std::move(settings)));
}

// The first callback runs while the item is still being built, so it cannot use the returned item
// to stop the repetition.
RoutineItem RoutineTemplate::RepeatRoutine(Behaviour& host, float interval, IndexCallback callback) {
  return RoutineItem(
      host,
      [interval, callback = std::move(callback)]() { return RepeatForeverCor(interval, callback); },
      true);
}

RoutineItem RoutineTemplate::RepeatRoutine(Behaviour& host, int repetitions, float interval,
                                           IndexCallback callback, Callback onEnd) {
  return RoutineItem(host,
                     [repetitions, interval, callback = std::move(callback),
                      onEnd = std::move(onEnd)]() {
                       return RepeatCountedCor(repetitions, interval, callback, onEnd);
                     },
                     true);
}
