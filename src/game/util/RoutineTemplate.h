#pragma once
#include <functional>
#include <memory>

#include "core/Curve.h"
#include "core/Math.h"
#include "game/util/RoutineChainItem.h"
#include "game/util/RoutineItem.h"
#include "game/util/Settings.h"

class Behaviour;
class GraphicView;
class SceneNode;
class Time;

/// Scale components written by `RoutineTemplate::ScaleTo`.
enum class Axis { X = 0, Y = 1, Z = 2, XY = 3, XZ = 4, YZ = 5, ALL = 6 };

/// Timed callbacks, lerps, repeats and scalings run as routines on a host behaviour. Every
/// operation starts its routine on `host` (its first step, up to its first wait, runs inside the
/// call) and returns the handle; the chained forms return a step that starts at once only when
/// `chainHead` is set. All timing follows the host world's scaled game clock. The routines stop
/// without further callbacks when the host stops its routines or its node is deactivated.
class RoutineTemplate {
 public:
  using Callback = std::function<void()>;
  using FloatCallback = std::function<void(float)>;
  using Vec3Callback = std::function<void(const Vec3&)>;
  using IndexCallback = std::function<void(int)>;
  using ChainItem = std::shared_ptr<RoutineChainItem>;

  RoutineTemplate() = delete;

  static Curve LinearCurve() { return Settings::LinearCurve(); }
  static Curve EaseInOutCurve() { return Settings::EaseInOutCurve(); }

  /// Calls `callback` in the frame after this one (never inside the call).
  static RoutineItem DoAfterNextFrameRoutine(Behaviour& host, Callback callback);
  /// Calls `callback` once `time` seconds have passed (never inside the call, even for 0).
  static RoutineItem WaitAndDoRoutine(Behaviour& host, float time, Callback callback);

  /// Lerp of a float: every step hands `from + (to − from) × k` to `onValue`.
  static RoutineItem LerpRoutine(Behaviour& host, float time, float from, float to,
                                 FloatCallback onValue, Callback onEnd = {}, Settings settings = {});
  static ChainItem LerpRoutine(Behaviour& host, bool chainHead, float time, float from, float to,
                               FloatCallback onValue, Callback onEnd = {}, Settings settings = {});
  /// Lerp of a Vec3, per component.
  static ChainItem LerpRoutine(Behaviour& host, bool chainHead, float time, const Vec3& from,
                               const Vec3& to, Vec3Callback onValue, Callback onEnd = {},
                               Settings settings = {});

  /// Fades `graphic` from its colour at the call to the same colour with alpha `to`, channel by
  /// channel. Steps after the graphic has been destroyed write nothing.
  static RoutineItem ChangeAlpha(Behaviour& host, float time, GraphicView& graphic, float to,
                                 Callback onEnd = {}, Settings settings = {});

  /// Lerps the selected components of `node`'s local scale from their value at the call towards
  /// `target`; the other components keep whatever they are set to meanwhile. An `axis` outside
  /// the enumeration leaves the scale alone. Steps after the node has been destroyed write nothing.
  static RoutineItem ScaleTo(Behaviour& host, SceneNode& node, const Vec3& target, float time,
                             Axis axis = Axis::ALL, Callback onEnd = {}, Settings settings = {});
  static ChainItem ScaleTo(Behaviour& host, bool chainHead, SceneNode& node, const Vec3& target,
                           float time, Axis axis = Axis::ALL, Callback onEnd = {},
                           Settings settings = {});

  /// Calls `callback(0)` inside the call, then `callback(i)` for i = 1, 2, … every `interval`
  /// seconds, for ever.
  static RoutineItem RepeatRoutine(Behaviour& host, float interval, IndexCallback callback);
  /// For i = 0 … repetitions − 1: waits `interval` seconds, then calls `callback(i)`; then calls
  /// `onEnd`. With `repetitions` ≤ 0, `onEnd` runs inside the call.
  static RoutineItem RepeatRoutine(Behaviour& host, int repetitions, float interval,
                                   IndexCallback callback, Callback onEnd = {});

  /// The lerp routine itself: reports the curved progress k to `step` (skipped when empty) as
  /// `Settings` describe, calls `onEnd` at each finish. For custom interpolations.
  static Routine LerpCor(const Time& clock, float time, FloatCallback step, Callback onEnd,
                         Settings settings);
};
