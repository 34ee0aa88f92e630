/*
 * Compares each easing curve with fixed values, including inputs below 0 and above 1, where the
 * formula simply runs on.
 */
#include "game/util/EasingsHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct EaseCase {
  EaseType ease;
  float x;
  float expected;
};

TEST(EasingsHelperTest, CurvesGiveTheirValuesUnclamped) {
  // The sine curve is (1 - cos(pi * x)) / 2, so 0.25 gives (1 - 0.7071) / 2 = 0.1464 and 1.5 comes
  // back down to 0.5. The first bounce parabola is 7.5625 * x * x, so 0.2 gives 7.5625 * 0.04 =
  // 0.3025; negative inputs use it too, and -0.5 gives 1.890625.
  const std::vector<EaseCase> cases = {
      {EaseType::easeNone, 0.3f, 0.3f},
      {EaseType::easeNone, 1.7f, 1.7f},
      {static_cast<EaseType>(9), 0.3f, 0.3f},  // outside the enumeration: x itself
      {EaseType::easeInOutSine, 0.0f, 0.0f},
      {EaseType::easeInOutSine, 0.25f, 0.14644661f},
      {EaseType::easeInOutSine, 0.5f, 0.5f},
      {EaseType::easeInOutSine, 1.0f, 1.0f},
      {EaseType::easeInOutSine, 1.5f, 0.5f},
      {EaseType::easeOutBounce, 0.0f, 0.0f},
      {EaseType::easeOutBounce, 0.2f, 0.3025f},     // first parabola
      {EaseType::easeOutBounce, 0.5f, 0.765625f},   // second
      {EaseType::easeOutBounce, 0.8f, 0.94f},       // third
      {EaseType::easeOutBounce, 0.95f, 0.98453125f},  // fourth
      {EaseType::easeOutBounce, 1.0f, 1.0f},
      {EaseType::easeOutBounce, 1.2f, 1.44f},
      {EaseType::easeOutBounce, -0.5f, 1.890625f},
      {EaseType::easeOutElastic, 0.0f, 0.0f},
      {EaseType::easeOutElastic, 0.1f, 1.25f},
      {EaseType::easeOutElastic, 0.5f, 1.015625f},
      {EaseType::easeOutElastic, 1.0f, 1.00048828f},  // no special case for the end
      {EaseType::easeOutElastic, -0.1f, 2.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EasingsHelper::EaseValue(c.x, c.ease), c.expected, 2e-6f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.x;
}

TEST(EasingsHelperTest, ElasticEndIsNotOne) {
  // The elastic formula leaves 2^-10 * 0.5, about 0.000488, at x = 1, so snapping the end to 1
  // would fail here.
  EXPECT_GT(EasingsHelper::easeOutElastic(1.0f), 1.0004f);
  EXPECT_EQ(EasingsHelper::easeOutBounce(1.0f), 1.0f);
}
}  // namespace
