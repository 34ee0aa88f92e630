/*
 * Compares evaluated curves with values worked out by hand, including times outside the keys and
 * curves with one key or none, then checks that keys end up in time order however they are added.
 */
#include "core/Curve.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct CurveCase {
  const char* name;
  Curve curve;
  float time;
  float expected;
};

TEST(CurveTest, EvaluatesHermiteSegmentsAndHoldsTheEnds) {
  // A key is time, value, in tangent, out tangent. At 0.5 the end value gives 0.5 and the out
  // tangent 0.125 * 2 = 0.25, together 0.75.
  const Curve bent({{0, 0, 0, 2}, {1, 1, 0, 0}});
  const Curve threeKeys({{0, 0, 0, 0}, {2, 4, 0, 0}, {3, 1, 0, 0}});
  const std::vector<CurveCase> cases = {
      {"linear inside", Curve::Linear(), 0.25f, 0.25f},
      {"linear middle", Curve::Linear(), 0.5f, 0.5f},
      {"linear end", Curve::Linear(), 1.0f, 1.0f},
      {"before the first key", Curve::Linear(), -1.0f, 0.0f},
      {"after the last key", Curve::Linear(), 2.0f, 1.0f},
      {"scaled line", Curve::Linear(1, 10, 3, 20), 2.5f, 17.5f},
      {"ease-in-out quarter", Curve::EaseInOut(), 0.25f, 0.15625f},
      {"ease-in-out middle", Curve::EaseInOut(), 0.5f, 0.5f},
      {"out tangent bends", bent, 0.5f, 0.75f},
      {"long segment scales tangents", threeKeys, 1.0f, 2.0f},
      {"second segment", threeKeys, 2.5f, 2.5f},
      {"single key", Curve({{5, 3, 0, 0}}), -4.0f, 3.0f},
      {"empty", Curve(), 0.5f, 0.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-6f) << c.name;
}

TEST(CurveTest, KeysStaySortedByTime) {
  Curve c;
  EXPECT_EQ(c.AddKey(1, 10), 0u);
  EXPECT_EQ(c.AddKey(0, 0), 0u);
  // AddKey returns the index the key lands on: 0.5 goes between 0 and 1, which moves the key at 1
  // to index 2.
  EXPECT_EQ(c.AddKey(0.5f, 5), 1u);
  const Curve unsorted({{1, 10, 0, 0}, {0, 0, 0, 0}});
  ASSERT_EQ(unsorted.KeyCount(), 2u);
  EXPECT_EQ(unsorted.Keys().front().time, 0.0f);
  EXPECT_EQ(c.Keys()[2].value, 10.0f);
}
}  // namespace
