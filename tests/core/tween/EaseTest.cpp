/*
 * Checks the easing curves in two ways: each one listed by EaseNames at and beyond its ends, and a
 * chosen set at inner points against known values.
 */
#include "core/tween/Ease.h"

#include <gtest/gtest.h>

#include <set>

TEST(TweenEaseTest, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
  std::set<std::string> names;
  for (const auto& [name, ease] : EaseNames()) {
    SCOPED_TRACE(name);
    names.insert(name);
    // Exact comparison on purpose: a tween can land precisely on its target only if the curve
    // returns exactly 1 at the end.
    EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f);
    // Out of range input clamps to the ends.
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(ease, 2.0f), 1.0f);
  }
  // The set drops duplicates, so equal sizes mean that no name is listed twice.
  EXPECT_EQ(names.size(), EaseNames().size());
  EXPECT_EQ(EaseNames().back().second, Ease::InOutBounce);
}

TEST(TweenEaseTest, CurvesHaveTheirShape) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // InOutQuad shows the halves: at 0.25 it gives 2 * 0.25^2 = 0.125, and 0.75 mirrors that to 1 -
  // 0.125 = 0.875.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, 0.14644661f},
      // OutBack overshoots past 1 before settling.
      {Ease::OutBack, 0.6f, 1.0993517f},
      // OutBounce touches 1 at its first bounce, then dips.
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      // OutElastic overshoots early and rings around 1.
      {Ease::OutElastic, 0.1f, 1.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-3f);
  }
}
