#include "core/Math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The plain composition of three glm axis turns, the definition FromEulerDegrees must match.
Quat ReferenceEuler(const Vec3& e) {
  const Vec3 r = glm::radians(e);
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
         glm::angleAxis(r.z, Vec3(0, 0, 1));
}

TEST(MathTest, EulerTurnHasTheBitsOfTheAxisTurnComposition) {
  // Zero angles take a short cut; signed zeros and underflowing angles must come out the same.
  const float tiny = std::numeric_limits<float>::denorm_min();
  const std::vector<Vec3> cases = {
      {0, 0, 0},        {-0.0f, -0.0f, -0.0f}, {12, 0, 0},      {0, -12, -0.0f},
      {-0.0f, 0, 7.5f}, {12, 34, 56},          {-200, 90, 720}, {tiny, -tiny, 0},
      {12.0f * 1.0f / 60.0f, 0, 0},
  };
  for (const Vec3& e : cases) {
    const Quat got = math::FromEulerDegrees(e);
    const Quat want = ReferenceEuler(e);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
          << e.x << "," << e.y << "," << e.z << " component " << i;
  }
}

TEST(MathTest, EulerCachesFollowEveryChangeOfTheirArgument) {
  // Repeats are served from the cache; any change, even of one bit, is worked out anew.
  const float step = 200.0f / 60.0f;
  const std::vector<Vec3> asked = {{0, step, 0},         {0, step, 0},
                                   {0, step * 0.5f, 0},  {0, std::nextafter(step * 0.5f, 0.0f), 0},
                                   {0, -step, 0},        {-0.0f, -step, 0},
                                   {0, step, 0}};
  math::EulerTurnCache cache;
  for (const Vec3& e : asked) {
    const Quat got = cache.Of(e);
    const Quat want = math::FromEulerDegrees(e);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
          << e.x << "," << e.y << "," << e.z << " component " << i;
  }

  const Quat settled = math::FromEulerDegrees({2, 357, 0});
  Quat nudged = settled;
  nudged.y = std::nextafter(nudged.y, 1.0f);
  math::EulerAnglesCache angles;
  for (const Quat& q : {settled, settled, nudged, math::Identity(), settled}) {
    const Vec3 got = angles.Of(q);
    const Vec3 want = math::ToEulerDegrees(q);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
          << q.w << "," << q.x << "," << q.y << "," << q.z << " angle " << i;
  }
}

}  // namespace
