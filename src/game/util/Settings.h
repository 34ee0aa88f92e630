#pragma once
#include <optional>

#include "core/Curve.h"

/// Options of the lerp routine of `RoutineTemplate`. A plain value; every operation that takes
/// one uses a default-built one when none is given.
struct Settings {
  /// When a delay is set, report the start value once before the delay.
  bool invokeOnceBeforeDelay = false;
  /// Seconds to wait before the first pass; only a value above 0 counts.
  float delay = 0;
  /// After the forward pass, run the same time backwards before finishing.
  bool pingPong = false;
  /// After finishing, start again from the beginning (the delay is not repeated).
  bool repeat = false;
  /// Seconds to wait after each finish, before the routine ends or repeats.
  float interval = 0;
  /// Maps progress 0..1 to the factor handed to the interpolation.
  Curve curve = LinearCurve();

  Settings() = default;
  /// All six values in field order; no curve means `LinearCurve`.
  Settings(bool invokeOnceBeforeDelay, float delay, bool pingPong, bool repeat, float interval,
           std::optional<Curve> curve = std::nullopt);

  /// New two-key curve through (0, 0) and (1, 1) with slope 1 at both keys: its input on 0..1.
  static Curve LinearCurve();
  /// New two-key curve through (0, 0) and (1, 1) with slope 0 at both keys: 3k² − 2k³ on 0..1.
  static Curve EaseInOutCurve();
};
