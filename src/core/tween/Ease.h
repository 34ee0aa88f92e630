#pragma once
#include <string>
#include <utility>
#include <vector>

/// Easing curves of the tween service. Each maps linear progress t in 0..1 to eased progress;
/// every curve gives exactly 0 at t = 0 and exactly 1 at t = 1, so tweens land on their end
/// values. Back and Elastic curves overshoot 0..1 in between.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

namespace ease_detail {
/// The curve of `ease` strictly inside 0..1.
float Curve(Ease ease, float t);
}  // namespace ease_detail

/// Eased progress of `t` (clamped to 0..1) under `ease`. Pure; callable from anywhere.
/// Values outside the enumeration behave as Linear.
inline float EaseValue(Ease ease, float t) {
  // The ends are pinned rather than computed: several curves (Expo, Elastic) only approach
  // 0 or 1, and a tween must land exactly on its end value.
  if (!(t > 0.0f)) return 0.0f;  // also maps NaN to the start
  if (t >= 1.0f) return 1.0f;
  return ease == Ease::Linear ? t : ease_detail::Curve(ease, t);
}

/// Names of every ease ("Linear", "OutQuad", ...) in enumeration order, for scene data.
const std::vector<std::pair<std::string, Ease>>& EaseNames();
