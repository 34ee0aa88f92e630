#include "game/persistence/StoredValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/persistence/SaveLoadData.h"

// These run without a save system: a change must still be stored and announced (the save
// request is dropped). The save-before-listeners order is pinned in SaveLoadSystemTest.

namespace {

TEST(PersistenceStoredValueTest, DefaultsOfTheTree) {
  SaveLoadData d;
  EXPECT_EQ(d.Game.Level.Value(), 0);
  EXPECT_EQ(d.Game.Coins.Value(), 0);
  EXPECT_FALSE(d.Game.TutorialShown.Value());
  EXPECT_TRUE(d.Settings.SoundEnabled.Value());
  EXPECT_TRUE(d.Settings.VibrationEnabled.Value());
  ASSERT_NE(d.TutorialData.Passed.Shared(), nullptr);
  EXPECT_TRUE(d.TutorialData.Passed.Value().empty());
}

TEST(PersistenceStoredValueTest, OnlyRealChangesReachListenersInSubscriptionOrder) {
  StoredValue<int> cell(5);
  std::vector<int> calls;
  cell.OnValueChanged.Subscribe([&](int v) { calls.push_back(v * 10 + 1); });
  cell.OnValueChanged.Subscribe([&](int v) { calls.push_back(v * 10 + 2); });

  cell.SetValue(5);
  EXPECT_TRUE(calls.empty());
  cell.SetValue(6);
  EXPECT_EQ(cell.Value(), 6);
  EXPECT_EQ(calls, (std::vector<int>{61, 62}));

  StoredValue<bool> flag;
  int flagCalls = 0;
  flag.OnValueChanged.Subscribe([&](bool v) { flagCalls += v ? 1 : 100; });
  flag.SetValue(false);
  flag.SetValue(true);
  flag.SetValue(true);
  EXPECT_EQ(flagCalls, 1);
}

TEST(PersistenceStoredValueTest, ListComparesByObjectNotByItems) {
  StoredValue<std::vector<int>> cell;
  const auto original = cell.Shared();
  int calls = 0;
  cell.OnValueChanged.Subscribe([&](const std::shared_ptr<std::vector<int>>&) { ++calls; });

  cell.Value().push_back(3);  // in place: no change of the cell
  cell.SetValue(original);    // same object with other items: no change
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(cell.Value(), (std::vector<int>{3}));

  auto equalCopy = std::make_shared<std::vector<int>>(std::vector<int>{3});
  cell.SetValue(equalCopy);  // equal items, other object: a change
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cell.Shared(), equalCopy);

  cell.SetValue(nullptr);  // never absent
  ASSERT_NE(cell.Shared(), nullptr);
  EXPECT_TRUE(cell.Value().empty());
  EXPECT_EQ(calls, 2);
}

}  // namespace
