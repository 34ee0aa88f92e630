/*
 * Builds lerp options from six given values and supplies the two stock curves.
 */
#include "game/util/Settings.h"

#include <utility>

// In the last initialiser `curve` is the optional parameter, which hides the field.
Settings::Settings(bool invokeOnceBeforeDelay, float delay, bool pingPong, bool repeat,
                   float interval, std::optional<Curve> curve)
    : invokeOnceBeforeDelay(invokeOnceBeforeDelay),
      delay(delay),
      pingPong(pingPong),
      repeat(repeat),
      interval(interval),
      curve(curve ? std::move(*curve) : LinearCurve()) {}

Curve Settings::LinearCurve() { return Curve::Linear(); }

Curve Settings::EaseInOutCurve() { return Curve::EaseInOut(); }
