/*
 * Turns a progress value into an eased one with a sine, bounce or elastic curve picked by an enum
 * value. The functions keep no state.
 */
#include "game/util/EasingsHelper.h"

#include <cmath>

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kElasticC4 = 2.0943952f;  // 2π/3 in single precision
constexpr float kBounceN = 7.5625f;
constexpr float kBounceD = 2.75f;
}  // namespace

float EasingsHelper::EaseValue(float x, EaseType ease) {
  switch (ease) {
    case EaseType::easeInOutSine: return easeInOutSine(x);
    case EaseType::easeOutBounce: return easeOutBounce(x);
    case EaseType::easeOutElastic: return easeOutElastic(x);
    case EaseType::easeNone:
    default: return x;
  }
}

float EasingsHelper::easeInOutSine(float x) { return -(std::cos(kPi * x) - 1.0f) / 2.0f; }

float EasingsHelper::easeOutBounce(float x) {
  if (x < 1.0f / kBounceD) return kBounceN * x * x;
  if (x < 2.0f / kBounceD) {
    x -= 1.5f / kBounceD;
    return kBounceN * x * x + 0.75f;
  }
  // This bound alone is compared with x widened to double, which decides the values right at it.
  if (static_cast<double>(x) < 2.5 / 2.75) {
    x -= 2.25f / kBounceD;
    return kBounceN * x * x + 0.9375f;
  }
  // Each later piece shifts x to the centre of its own parabola and adds that parabola's lowest
  // value. At x = 1 the shift leaves 0.125 / 2.75, whose scaled square is 0.015625, and adding
  // 0.984375 gives 1.
  x -= 2.625f / kBounceD;
  return kBounceN * x * x + 0.984375f;
}

float EasingsHelper::easeOutElastic(float x) {
  // At x = 0 the sine's argument is −π/2, so the curve starts at about 0; it then swings around 1
  // with shrinking amplitude.
  return std::pow(2.0f, -10.0f * x) * std::sin((x * 10.0f - 0.75f) * kElasticC4) + 1.0f;
}
