/*
 * Exercises the level state together with the game controller: how a level end travels between
 * their events, what happens to coins and counters between attempts, and which level state holds
 * the registration. Events are written as strings into the fixture's log, so one comparison checks
 * their order, their arguments and how often they came. The custom main scene keeps one level
 * state across attempts, whereas the template scene gets its level state with the loaded copy, and
 * the tests pick the scene by that difference. Listeners have to be attached before the call under
 * test, since earlier events are not replayed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "FlowFixture.h"
#include "core/services/Haptics.h"

using ::testing::ElementsAre;

namespace {
class FlowLevelStateTest : public FlowFixture {
 protected:
  /// Records the level state's end event and the game controller's, each with the number of
  /// haptic requests made so far.
  void RecordLevelEnds(LevelController& level) {
    // Both listeners hold this reference and read the count when the event arrives, so the log
    // shows whether the haptic was requested before or after each event.
    Haptics& haptics = world->GetServices().GetHaptics();
    level.OnLvlEnd.Subscribe([this, &haptics](bool w) {
      log.push_back("OnLvlEnd(" + std::to_string(w) + ") haptics=" + std::to_string(haptics.Records().size()));
    });
    GameC::Instance->OnLevelEnd.Subscribe([this, &haptics](bool w) {
      log.push_back("OnLevelEnd(" + std::to_string(w) + ") haptics=" + std::to_string(haptics.Records().size()));
    });
  }
  std::vector<HapticType> HapticTypes() const {
    std::vector<HapticType> out;
    for (auto& r : world->GetServices().GetHaptics().Records()) out.push_back(r.type);
    return out;
  }
};

TEST_F(FlowLevelStateTest, LevelStatePresentAtStartUpRaisesItsEndTwice) {
  LoadMain("main_custom.json");
  SetStoredLevel(4);
  LevelController& level = *LevelController::Instance;
  RecordLevelEnds(level);  // ahead of the forwarding, which attaches at start-up
  StartUp();

  level.LevelEnd(true);
  // One call gives three entries: the level's event, the game controller's, then the level's
  // again. All three show a count of 0 although one haptic exists afterwards, so the request comes
  // after the events and is made once.
  EXPECT_THAT(log, ElementsAre("OnLvlEnd(1) haptics=0", "OnLevelEnd(1) haptics=0", "OnLvlEnd(1) haptics=0"));
  EXPECT_THAT(HapticTypes(), ElementsAre(HapticType::Success));

  log.clear();
  level.LevelEnd(false);
  EXPECT_THAT(log, ElementsAre("OnLvlEnd(0) haptics=1", "OnLevelEnd(0) haptics=1", "OnLvlEnd(0) haptics=1"));
  EXPECT_THAT(HapticTypes(), ElementsAre(HapticType::Success, HapticType::Failure));
  EXPECT_EQ(StoredLevel(), 4) << "a level end does not advance the stored level";
  EXPECT_THAT(ScreenKeys(), ElementsAre("Init", "StartLevel", "CompleteLevel"))
      << "analytics records only the first end of a started level";
}

TEST_F(FlowLevelStateTest, LevelStateArrivingWithTheLevelRaisesItsEndOnce) {
  LoadMain("main_template.json");
  StartUp();
  Frame();  // the copy's first frame
  LevelController& level = *LevelController::Instance;
  // The reference must lead to the Holder inside this copy of the template.
  EXPECT_EQ(level.unparentObjectsHolder.Get(), level.Node().Find("Holder"));
  RecordLevelEnds(level);
  level.LevelEnd(false);
  // The same call as in the test above, but with a single OnLvlEnd, because this level state was
  // created while the level loaded and was not in the main scene beforehand.
  EXPECT_THAT(log, ElementsAre("OnLvlEnd(0) haptics=0", "OnLevelEnd(0) haptics=0"));
  EXPECT_THAT(HapticTypes(), ElementsAre(HapticType::Failure));
}

TEST_F(FlowLevelStateTest, EachAttemptsCoinsAreTakenBackOnceAndEveryAttemptCountsFromZero) {
  LoadMain("main_custom.json");  // the custom provider keeps one level state for every attempt
  SLS::Data().Game.Coins.SetValue(40);
  SetStoredLevel(4);
  StartUp();
  std::vector<int> starts;
  // Subscribed after start-up, so the first start of level 4 is missing from the list: two
  // restarts and one next level give 4, 4, 5.
  GameC::Instance->OnLevelStart.Subscribe([&](int n) { starts.push_back(n); });
  LevelController& level = *LevelController::Instance;
  auto collect = [&](int n) {  // what collecting coins does: the attempt's counter and the total
    level.SetCoinsAmount(level.CoinsAmount() + n);
    SLS::Data().Game.Coins.SetValue(SLS::Data().Game.Coins.Value() + n);
  };
  collect(7);
  level.SetBonusAmount(12);
  level.SetInsideBonusZone(true);
  // The total went from 40 to 47, and the restart takes the 7 back. The second attempt goes from
  // 40 to 43 and back to 40; had the counter not been reset, 10 would be taken and 33 left.
  GameC::Instance->RestartLevel();
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 40);
  EXPECT_EQ(level.CoinsAmount(), 0);
  EXPECT_EQ(level.BonusAmount(), 0);
  EXPECT_FALSE(level.InsideBonusZone());
  collect(3);
  GameC::Instance->RestartLevel();
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 40) << "only this attempt's 3 coins go back";

  collect(5);
  GameC::Instance->NextLevel();
  EXPECT_EQ(StoredLevel(), 5);
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 45) << "a won attempt keeps its coins";
  EXPECT_EQ(level.CoinsAmount(), 0);
  EXPECT_THAT(starts, ElementsAre(4, 4, 5));
}

TEST_F(FlowLevelStateTest, LevelAndCoinArithmeticHoldsAtTheIntRange) {
  LoadMain("main_custom.json");
  SetStoredLevel(INT_MAX);
  SLS::Data().Game.Coins.SetValue(INT_MIN + 2);
  StartUp();
  LevelController& level = *LevelController::Instance;
  // Only the attempt's counter is set here, not the total. Taking 5 from INT_MIN + 2 would pass
  // the lower limit by 3, so the result has to stop at INT_MIN; plain int subtraction would
  // overflow, which is undefined.
  level.SetCoinsAmount(5);
  GameC::Instance->RestartLevel();
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), INT_MIN);
  GameC::Instance->NextLevel();
  EXPECT_EQ(StoredLevel(), INT_MAX) << "no wrap to a negative level";
}

TEST_F(FlowLevelStateTest, CountersAndBonusEvents) {
  LoadMain("main_custom.json");
  StartUp();
  LevelController& level = *LevelController::Instance;
  EXPECT_EQ(level.trackBoundsX, 3.0f);
  EXPECT_EQ(level.trackBoundsZ, 80.0f);
  EXPECT_EQ(level.dropItemsTime, 0.1f);

  // Starting from 2 lets the listener's reading be told from both the new value 3 and an unset
  // counter. The event is raised before the value is stored.
  level.SetBonusAmount(2);
  std::vector<int> seen;
  level.OnBonusChange.Subscribe([&] { seen.push_back(level.BonusAmount()); });
  level.SetBonusAmount(3);
  EXPECT_THAT(seen, ElementsAre(2)) << "listeners see the old value";
  EXPECT_EQ(level.BonusAmount(), 3);

  int bonusZone = 0;
  level.OnBonusZone.Subscribe([&] { ++bonusZone; });
  level.SetInsideBonusZone(false);
  EXPECT_EQ(bonusZone, 1) << "raised whatever the value";
  level.SetInsideBonusZone(true);
  level.EnterBonusZone();
  EXPECT_EQ(bonusZone, 3);
  EXPECT_TRUE(level.InsideBonusZone());

  int starts = 0;
  level.OnLvlStart.Subscribe([&] { ++starts; });
  // Repeated starts are not filtered: two calls, two events.
  level.LevelStart();
  level.LevelStart();
  EXPECT_EQ(starts, 2);
}

TEST_F(FlowLevelStateTest, SecondLevelStateStaysUnregisteredWhileTheFirstLives) {
  LoadMain("main_custom.json");
  StartUp();
  Ref<LevelController> first = LevelController::Instance;
  LevelController& second = Node("Second").AddComponent<LevelController>();
  EXPECT_EQ(LevelController::Instance.Get(), first.Get());
  world->Destroy(second.Node());
  // The frame completes the destruction, which must not clear a registration that belongs to
  // another instance.
  Frame();
  EXPECT_EQ(LevelController::Instance.Get(), first.Get());

  // Once the registered one is on its way out, the next one created takes over.
  world->Destroy(first->Node());
  LevelController& third = Node("Third").AddComponent<LevelController>();
  EXPECT_EQ(LevelController::Instance.Get(), &third);
  // The first one's removal finishes in this frame and must leave the third registered.
  Frame();
  EXPECT_EQ(LevelController::Instance.Get(), &third);
}
}  // namespace
