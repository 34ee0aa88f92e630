#pragma once

/// Ease chosen by `EasingsHelper::EaseValue`.
enum class EaseType { easeNone = 0, easeInOutSine = 1, easeOutBounce = 2, easeOutElastic = 3 };

/// Easing curves over a progress value x (normally 0..1), in single precision. Inputs are not
/// clamped, and the curves have no special cases at the ends.
class EasingsHelper {
 public:
  EasingsHelper() = delete;

  /// The curve chosen by `ease`; x itself for `easeNone` and for values outside the enumeration.
  static float EaseValue(float x, EaseType ease);
  /// −(cos(π·x) − 1) / 2.
  static float easeInOutSine(float x);
  /// Four parabolic bounces landing on 1 at x = 1.
  static float easeOutBounce(float x);
  /// 2^(−10·x) · sin((10·x − 0.75) · 2π/3) + 1; gives about 1.00048828 at x = 1.
  static float easeOutElastic(float x);
};
