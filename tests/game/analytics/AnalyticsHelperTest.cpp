/*
 * Checks the level analytics against a real world, reading what the helper logged from the
 * on-screen records and its level counter from the preference store. A start opens an attempt, and
 * the first complete or fail after it closes it; a completion also steps the counter. The helper
 * works on the world it was last attached to, so each new world needs its own attach before the
 * calls that follow.
 */
#include "game/analytics/AnalyticsHelper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/services/Services.h"
#include "support/WorldFixture.h"

namespace {
using Records = std::vector<std::pair<std::string, std::string>>;

class AnalyticsHelperTest : public WorldFixture {
 protected:
  void SetUp() override { AnalyticsHelper::Attach(*world); }
  Records Logged() const {
    Records out;
    for (const auto& r : world->GetServices().Screen().Records()) out.emplace_back(r.key, r.value);
    return out;
  }
  // The default of -1 tells a counter not yet written from a stored level; the helper itself
  // counts a missing one as level 1.
  int Counter() const { return world->GetServices().Prefs().GetInt("AH_GA_Level", -1); }
};

TEST_F(AnalyticsHelperTest, WinLoseRestartWinGivesTheRecordSequence) {
  AnalyticsHelper::Init();
  AnalyticsHelper::StartLevel();
  AnalyticsHelper::CompleteLevel();
  EXPECT_EQ(Counter(), 2);
  AnalyticsHelper::StartLevel();
  AnalyticsHelper::FailLevel();
  AnalyticsHelper::StartLevel();
  AnalyticsHelper::CompleteLevel();
  EXPECT_EQ(Logged(), (Records{{"Init", ""},
                               {"StartLevel", "Level_1"},
                               {"CompleteLevel", "Level_1"},
                               {"StartLevel", "Level_2"},
                               {"FailLevel", "Level_2"},
                               {"StartLevel", "Level_2"},
                               {"CompleteLevel", "Level_2"}}));
  EXPECT_EQ(Counter(), 3);
  for (const auto& r : world->GetServices().Screen().Records()) {
    EXPECT_EQ(r.category, "Analytics");
    EXPECT_EQ(r.color, Color(0, 1, 0, 1));
  }
}

TEST_F(AnalyticsHelperTest, OnlyTheFirstEndOfAnAttemptCountsAndFailuresNeverStep) {
  AnalyticsHelper::CompleteLevel();  // nothing started
  AnalyticsHelper::FailLevel();
  EXPECT_TRUE(Logged().empty());
  AnalyticsHelper::StartLevel();
  // A second start is logged too but leaves one attempt open: the first fail closes it, and the
  // two calls after that log nothing.
  AnalyticsHelper::StartLevel();
  AnalyticsHelper::FailLevel();
  AnalyticsHelper::FailLevel();
  AnalyticsHelper::CompleteLevel();
  EXPECT_EQ(Logged(),
            (Records{{"StartLevel", "Level_1"}, {"StartLevel", "Level_1"}, {"FailLevel", "Level_1"}}));
  EXPECT_EQ(Counter(), -1) << "a failure never writes the counter";

  AnalyticsHelper::StartLevel();
  AnalyticsHelper::Attach(*world);  // a new run: nothing is started any more
  AnalyticsHelper::CompleteLevel();
  // Three records from before plus the new start make four; the completion after the attach adds
  // none.
  EXPECT_EQ(Logged().size(), 4u);

  // A counter at its limit (a tampered store) is not wrapped round.
  world->GetServices().Prefs().SetInt("AH_GA_Level", std::numeric_limits<int>::max());
  AnalyticsHelper::StartLevel();
  AnalyticsHelper::CompleteLevel();
  EXPECT_EQ(Logged().back().second, "Level_2147483647");
  EXPECT_EQ(Counter(), std::numeric_limits<int>::max());
}

TEST_F(AnalyticsHelperTest, CounterIsWrittenToDiskAndReadBackInTheNextRun) {
  const std::string path = ::testing::TempDir() + "analytics_counter_test.db";
  std::remove(path.c_str());
  world->GetServices().SetPrefs(std::make_unique<PrefStore>(path));
  // Completing level 7 must store 8. The record still says Level_7, since it names the level just
  // played.
  world->GetServices().Prefs().SetInt("AH_GA_Level", 7);
  AnalyticsHelper::StartLevel();
  AnalyticsHelper::CompleteLevel();
  EXPECT_EQ(Logged().back(), (std::pair<std::string, std::string>{"CompleteLevel", "Level_7"}));
  EXPECT_EQ(world->GetServices().Prefs().FlushCount(), 0u) << "the frame does not wait on the disk";
  world->GetServices().Prefs().Flush();  // what quitting does
  {
    // A second store on the same path sees only what reached the disk, not the first store's
    // memory.
    PrefStore reopened(path);
    EXPECT_EQ(reopened.GetInt("AH_GA_Level"), 8);
  }

  // The next run: a new world on the same store continues the count.
  world = std::make_unique<World>();
  // The assignment above has already destroyed the old world and the store it owned, so the new
  // store opens the file after the old one has let go of it.
  world->GetServices().SetPrefs(std::make_unique<PrefStore>(path));
  AnalyticsHelper::Attach(*world);
  AnalyticsHelper::StartLevel();
  EXPECT_EQ(Logged().back().second, "Level_8");
  // The world owns the store, so it goes before the file is removed.
  world.reset();
  std::remove(path.c_str());
}

TEST_F(AnalyticsHelperTest, DoesNothingOnceItsWorldIsGone) {
  EXPECT_TRUE(AnalyticsHelper::IsAttached());
  // With the world gone there is no log or store to look at, so the four calls pass by returning
  // normally.
  world.reset();
  EXPECT_FALSE(AnalyticsHelper::IsAttached());
  AnalyticsHelper::Init();
  AnalyticsHelper::StartLevel();
  AnalyticsHelper::CompleteLevel();
  AnalyticsHelper::FailLevel();
}
}  // namespace
