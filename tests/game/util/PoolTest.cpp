/*
 * Checks that a pool hands back stored objects last in, first out, and makes a new one only when
 * it is empty. The reset action runs on storing, the init action only on newly made objects.
 */
#include "game/util/Pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
TEST(PoolTest, StoredObjectsComeBackLastStoredFirstWithoutActions) {
  int made = 0, inits = 0;
  std::vector<std::string> resets;
  Pool<std::string> pool(4, [&] { return "new" + std::to_string(++made); },
                         [&](std::string& s) { resets.push_back(s); }, [&](std::string&) { ++inits; });
  EXPECT_EQ(pool.GetSize(), 0) << "nothing is made in advance";
  EXPECT_EQ(made, 0);

  pool.Store("a");
  pool.Store("b");
  pool.Store("c");
  EXPECT_EQ(resets, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(pool.GetSize(), 3);
  EXPECT_EQ(pool.Create(), "c");
  EXPECT_EQ(pool.Create(), "b");
  EXPECT_EQ(pool.Create(), "a");
  EXPECT_EQ(inits, 0);
  EXPECT_EQ(pool.Create(), "new1");
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(resets.size(), 3u);
}

TEST(PoolTest, WithoutCreationFunctionHandsOutEmptyValuesAfterInit) {
  int inits = 0;
  // A negative size is accepted, and a missing creation function yields a default value, here a
  // null pointer. The move-only element type also proves that objects are moved through the pool,
  // not copied.
  Pool<std::unique_ptr<int>> pool(-5, nullptr, nullptr, [&](std::unique_ptr<int>& p) {
    EXPECT_EQ(p, nullptr);
    ++inits;
  });
  EXPECT_EQ(pool.Create(), nullptr);
  EXPECT_EQ(inits, 1);
  pool.Store(std::make_unique<int>(7));  // no reset action: stored as is
  auto back = pool.Create();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, 7);
  EXPECT_EQ(inits, 1);
}
}  // namespace
