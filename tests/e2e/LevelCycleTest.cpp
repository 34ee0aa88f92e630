// The whole level cycle, headless, with the real main scene and small level scenes that end
// themselves once their run starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AutoplayBot.h"
#include "app/HeadlessRunner.h"
#include "app/LevelReport.h"
#include "app/RunApp.h"
#include "core/Scene.h"
#include "core/World.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "e2e/CycleDataFixture.h"
#include "e2e/TestLevelEnder.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelsController.h"
#include "game/persistence/SaveDocument.h"
#include "game/ui/TutorialController.h"

namespace {
// Parses one JSON document per line. A line that is empty or not JSON makes parse throw, so stray
// text in the report output fails the calling test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}
}  // namespace

class LevelCycleTest : public CycleDataFixture {
 protected:
  // `levels` counts level ends, not distinct levels: a lost attempt and its replay use up two.
  Options MakeOptions(std::uint64_t levels) const {
    Options o = CycleOptions();
    o.autoplay = true;
    o.report = true;
    o.levels = levels;
    o.frames = 20000;  // a safety net: each level takes a few seconds
    return o;
  }
};

// Both runs use the fixture's one preference file, so the second picks up the level, the coins and
// the used-up first attempt that the first run left there.
TEST_F(LevelCycleTest, TwoRunsReportEveryLevelEndAndContinueFromTheStoredProgress) {
  std::ostringstream out, err;
  ASSERT_EQ(RunApp(MakeOptions(3), out, err), 0) << err.str();
  auto lines = JsonLines(out.str());
  ASSERT_EQ(lines.size(), 3u) << out.str();
  // First level won with 3 coins; the second lost with 2 (taken back on the restart), then won.
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"level":0,"won":true,"coins":3,"bonus":0,"coins_placed":0,"zone":0,"items":0,"cuts":0,"frames":)" +
                                            lines[0]["frames"].dump() + "}"));
  EXPECT_EQ(lines[1]["level"], 1);
  EXPECT_EQ(lines[1]["won"], false);
  EXPECT_EQ(lines[1]["coins"], 2);
  EXPECT_EQ(lines[2]["level"], 1);
  EXPECT_EQ(lines[2]["won"], true);
  // The whole-line comparison above copies "frames" from the output itself, so the number is
  // checked here.
  EXPECT_GT(lines[0]["frames"].get<int>(), 30);  // 0.5 s of run after the loading frames

  std::ostringstream out2, err2;
  ASSERT_EQ(RunApp(MakeOptions(1), out2, err2), 0) << err2.str();
  lines = JsonLines(out2.str());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["level"], 1);  // the run quit before the next level was stored
  // Won at once: the second level is lost on its first attempt, and the earlier run has already
  // spent that one.
  EXPECT_EQ(lines[0]["won"], true);

  PrefStore store(prefs_);
  const auto doc = nlohmann::json::parse(store.GetString("Data"));
  // In order: 3 for the first level, 2 from the lost attempt, the same 2 taken back on the
  // restart, 2 for the replay, and 2 from the second run, which makes 7.
  EXPECT_EQ(doc["Game"]["Coins"]["Value"], 3 + 2 - 2 + 2 + 2);
  EXPECT_EQ(doc["Game"]["Level"]["Value"], 1);
  EXPECT_EQ(doc["TutorialData"]["Passed"]["Value"], nlohmann::json::parse("[0]"));  // recorded once
}

// Builds the app, report and bot itself instead of calling RunApp, so a test can subscribe to game
// events before the first frame and inspect the world after the last.
class LevelCycleInProcessTest : public LevelCycleTest {
 protected:
  void Start(std::uint64_t levels) {
    app_ = std::make_unique<App>(MakeOptions(levels), err_);
    ASSERT_EQ(app_->Start(), 0) << err_.str();
    // The report ends the run: after `levels` level ends it calls back to request the quit. The
    // callback goes through app_, so the app has to outlive the report.
    report_ = std::make_unique<LevelReport>(app_->GetWorld(), out_, true, levels, [this] { app_->RequestQuit(); });
    bot_ = std::make_unique<AutoplayBot>(app_->GetWorld());
    ASSERT_TRUE(report_->Attach());
    ASSERT_TRUE(bot_->Attach());
  }
  // The game goes before its folder: a store still open would make its file there again.
  void TearDown() override {
    // The reverse of the order in Start: the bot and the report were built on the app's world, so
    // they go while it still exists.
    bot_.reset();
    report_.reset();
    app_.reset();
    LevelCycleTest::TearDown();
  }
  void Run() { HeadlessRunner::Run(*app_, 20000); }
  World& GetWorld() { return app_->GetWorld(); }

  // Declared ahead of the app and the report that are handed these streams; members are destroyed
  // in reverse order, so the streams go last.
  std::ostringstream out_, err_;
  std::unique_ptr<App> app_;
  std::unique_ptr<LevelReport> report_;
  std::unique_ptr<AutoplayBot> bot_;
};

TEST_F(LevelCycleInProcessTest, WinLoseRestartWinWritesTheAnalyticsSequence) {
  Start(4);
  std::vector<std::string> events;
  // Start has returned, so the instances exist, but no frame has run yet; that is why even the
  // init event is still heard.
  GameC& game = *GameC::Instance;
  game.OnInitComplite.Subscribe([&] { events.push_back("init"); });
  game.OnLevelStart.Subscribe([&](int n) { events.push_back("start " + std::to_string(n)); });
  game.OnLevelEnd.Subscribe([&](bool w) { events.push_back(w ? "won" : "lost"); });
  LevelsController::Instance->OnLevelLoaded.Subscribe([&] { events.push_back("loaded"); });
  Run();
  // Four level ends in all: level 0 won, level 1 lost, level 1 won, level 2 won. The loss is
  // followed by a second "start 1", and nothing follows the last win because the report has asked
  // to quit.
  EXPECT_EQ(events, (std::vector<std::string>{"init", "start 0", "loaded", "won", "start 1", "loaded",
                                              "lost", "start 1", "loaded", "won", "start 2", "loaded",
                                              "won"}));
  std::vector<std::string> records;
  for (const auto& r : GetWorld().GetServices().Screen().Records()) {
    EXPECT_EQ(r.category, "Analytics");
    EXPECT_EQ(r.color, Color(0, 1, 0, 1));
    records.push_back(r.key + " " + r.value);
  }
  // Names count from one, so "start 0" pairs with Level_1. Key and value are joined by a space,
  // hence the trailing one in "Init ", whose value is empty.
  EXPECT_EQ(records, (std::vector<std::string>{"Init ", "StartLevel Level_1", "CompleteLevel Level_1",
                                               "StartLevel Level_2", "FailLevel Level_2",
                                               "StartLevel Level_2", "CompleteLevel Level_2",
                                               "StartLevel Level_3", "CompleteLevel Level_3"}));
  // The level-end patterns; the win screens' count-ups add light pulses between them.
  std::vector<HapticType> haptics;
  std::size_t light = 0;
  for (const auto& h : GetWorld().GetServices().GetHaptics().Records()) {
    if (h.type == HapticType::Light)
      ++light;
    else
      haptics.push_back(h.type);
  }
  // One pattern per level end, in the order won, lost, won, won.
  EXPECT_EQ(haptics, (std::vector<HapticType>{HapticType::Success, HapticType::Failure,
                                              HapticType::Success, HapticType::Success}));
  EXPECT_GT(light, 0u);
  // TearDown here destroys the app without looking at an exit code, so the code is checked by an
  // explicit shutdown.
  EXPECT_EQ(app_->Shutdown(), 0);
}

TEST_F(LevelCycleInProcessTest, TheTutorialShowsAtEveryLevelStartAndATouchStartsTheRun) {
  Start(1);
  World& w = GetWorld();
  SceneNode* tap = nullptr;
  for (auto& root : w.Scenes().GetLoadedAt(0)->Roots())
    if (root->Name() == "Canvas") tap = root->Find("Tutorials/TapToPlay");
  // The pointer is kept through the whole run: the node belongs to the main scene, which stays
  // loaded while level scenes come and go.
  ASSERT_NE(tap, nullptr);
  EXPECT_TRUE(tap->ActiveSelf());  // as authored, until the controller's first frame
  w.Step(HeadlessRunner::kFrameSeconds);
  EXPECT_FALSE(tap->ActiveSelf());
  bool runStarted = false;
  LevelsController::Instance->OnLevelLoaded.Subscribe([&] {
    EXPECT_TRUE(tap->ActiveSelf());  // shown since the level start
    // The level state belongs to the level scene, so its start event can be subscribed to once
    // that scene has loaded. The flag also proves that this outer handler ran at all.
    LevelController::Instance->OnLvlStart.Subscribe([&] { runStarted = true; });
  });
  Run();
  EXPECT_TRUE(runStarted);
  EXPECT_FALSE(tap->ActiveSelf());  // hidden by the bot's tap
}

TEST_F(LevelCycleInProcessTest, FiftyCyclesLeaveNothingOfOldLevelsBehind) {
  Start(50);
  World& w = GetWorld();
  // Live object counts are grouped by scene name, since the two level scenes may differ in size
  // and each is comparable only with itself.
  std::map<std::string, std::vector<std::size_t>> liveAtLoad;
  // These references test false once their object is destroyed, so keeping them here does not keep
  // an old level state alive.
  std::vector<Ref<LevelController>> oldStates;
  LevelsController::Instance->OnLevelLoaded.Subscribe([&] {
    ASSERT_EQ(w.Scenes().LoadedCount(), 2);  // the main scene and exactly one level scene
    Scene* level = w.Scenes().GetLoadedAt(1);
    LevelController* state = LevelController::Instance.Get();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(&state->Node().GetScene(), level);  // the live level state is the new level's
    for (auto& old : oldStates) EXPECT_FALSE(old) << "a level state of an old level survived";
    oldStates.push_back(state);
    liveAtLoad[level->Name()].push_back(w.LiveObjectCount());
  });
  Run();
  EXPECT_EQ(report_->LevelEnds(), 50u);
  ASSERT_EQ(liveAtLoad.size(), 2u);
  for (auto& [name, counts] : liveAtLoad) {
    // Enough loads of each scene to make the comparison below mean something; every later count
    // must equal the first exactly, so even one leaked object shows.
    ASSERT_GE(counts.size(), 10u) << name;
    for (std::size_t c : counts) EXPECT_EQ(c, counts.front()) << name << ": live objects grew";
  }
  // A fixed ceiling well under the 50 cycles played: a single task left running per cycle would
  // exceed it.
  EXPECT_LE(w.GetScheduler().RunningCount(), 20u);
  EXPECT_EQ(app_->Shutdown(), 0);
}
