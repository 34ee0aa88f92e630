#include <gtest/gtest.h>

#include <cstdint>

#include "core/physics/ContactPairSet.h"

// A set that grew for a busy step and is then cleared (a swapped-in set included) must hold
// nothing of before: clearing forgets only the slots it knows to be taken.
TEST(ContactPairSetTest, ClearedAfterGrowingAndSwappingItHoldsNothingOfBefore) {
  ContactPairSet a, b;
  for (std::uint32_t i = 1; i <= 500; ++i) ASSERT_TRUE(a.Insert(ContactPairSet::Key(i, i + 7)));
  EXPECT_FALSE(a.Insert(ContactPairSet::Key(8, 1)));  // the same unordered pair
  EXPECT_EQ(a.Size(), 500u);
  b.Insert(ContactPairSet::Key(1, 2));
  a.Swap(b);
  EXPECT_TRUE(a.Contains(ContactPairSet::Key(2, 1)));
  EXPECT_TRUE(b.Contains(ContactPairSet::Key(500, 507)));
  for (int round = 0; round < 2; ++round) {
    b.Clear();
    EXPECT_EQ(b.Size(), 0u);
    for (std::uint32_t i = 1; i <= 500; ++i) EXPECT_FALSE(b.Contains(ContactPairSet::Key(i, i + 7))) << i;
    for (std::uint32_t i = 1; i <= 3; ++i) EXPECT_TRUE(b.Insert(ContactPairSet::Key(i, i + 7)));
    EXPECT_EQ(b.Size(), 3u);
  }
}
