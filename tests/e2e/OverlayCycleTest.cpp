// The overlay of the real main scene played headless through pointer events only: the win and
// lose screens, the restart button, the cover, the counter and the settings fold-out, with
// small level scenes that end themselves once their run starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/HeadlessRunner.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/ui/ButtonView.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"
#include "e2e/CycleAppFixture.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelsController.h"
#include "game/persistence/SLS.h"
#include "support/SmallDisk.h"

class OverlayCycleTest : public CycleAppFixture {
 protected:
  void Start() {
    app_ = std::make_unique<App>(CycleOptions(), err_);
    ASSERT_EQ(app_->Start(), 0) << err_.str();
    GameC& game = *GameC::Instance;
    game.OnLevelStart.Subscribe([this](int n) { events.push_back("start " + std::to_string(n)); });
    game.OnLevelEnd.Subscribe([this](bool won) {
      events.push_back(won ? "won" : "lost");
      endedAt = Now();
    });
    LevelsController::Instance->OnLevelLoaded.Subscribe([this] { events.push_back("loaded"); });
    ASSERT_TRUE(FrameUntil([&] { return Loaded(); }, 120));
  }
  double Now() { return W().GetTime().TimeSinceStart(); }
  void RunFor(double seconds) { Frame(static_cast<int>(std::lround(seconds * 60.0))); }
  bool Loaded() const { return !events.empty() && events.back() == "loaded"; }

  bool Active(const std::string& path) { return Ui(path).ActiveInHierarchy(); }
  float Alpha(const std::string& path) { return Ui(path).GetComponent<ImageView>()->GetColor().a; }

  /// Touches the input surface, which starts the run.
  void TouchToStart() { TapAt({360, 640}); }

  std::unique_ptr<SmallDisk> disk_;  // the game's preference file may be on it: TearDown ends the game first
  std::vector<std::string> events;
  double endedAt = -1;
};

TEST_F(OverlayCycleTest, WinNextLossReplayDrivenOnlyByPointerEvents) {
  Start();
  const std::string win = "WinScreen";
  // The cover is opaque while a level loads and fades out over 0.2 s once it has loaded.
  LevelsController::Instance->OnLevelLoadingStart.Subscribe([&] {
    EXPECT_FALSE(Button("HUD/RestartButton").Interactable());
  });
  RunFor(0.25);
  EXPECT_EQ(Alpha("BlackCover"), 0.0f);
  EXPECT_TRUE(Button("HUD/RestartButton").Interactable());
  EXPECT_EQ(Text("HUD/LevelPill/Text"), "Level 1");

  TouchToStart();
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  EXPECT_EQ(events.back(), "won");
  // The screen opens 1 s after the win; then the reveal runs on its own timeline.
  std::map<std::string, double> at;
  auto note = [&](const std::string& what, bool now) {
    if (now && !at.count(what)) at[what] = Now();
  };
  ButtonView& next = Button(win + "/NextButton");
  bool tappedEarly = false;
  ASSERT_TRUE(FrameUntil([&] {
    note("show", Active(win));
    note("reward", Active(win + "/Reward"));
    note("bonus", Active(win + "/Bonus"));
    note("total", Active(win + "/Total"));
    note("button", Active(win + "/NextButton"));
    note("pressable", next.Interactable());
    // A finger on the shown button before it is pressable changes nothing.
    if (at.count("button") && !at.count("pressable") && !tappedEarly && Now() - at["show"] > 3.85) {
      tappedEarly = true;
      Tap(win + "/NextButton");
      EXPECT_EQ(SLS::Data().Game.Level.Value(), 0);
    }
    return at.count("pressable") > 0;
  }));
  EXPECT_TRUE(tappedEarly);
  const double show = at["show"];
  const double frame = 1.0 / 60.0;
  EXPECT_NEAR(show - endedAt, 1.0, 1.5 * frame);
  EXPECT_NEAR(at["reward"] - show, 0.5, 1.5 * frame);
  EXPECT_NEAR(at["bonus"] - show, 1.0, 2.5 * frame);
  EXPECT_NEAR(at["total"] - show, 1.5, 3.5 * frame);
  EXPECT_NEAR(at["button"] - show, 2.0, 4.5 * frame);
  EXPECT_GE(at["pressable"] - show, 4.0 - 0.5 * frame);
  EXPECT_NEAR(at["pressable"] - show, 4.0, 5.5 * frame);
  // No bonus zone in the test level: x0, and the count runs from the 3 coins down to 0.
  EXPECT_EQ(Text(win + "/Reward/Value"), "3");
  EXPECT_EQ(Text(win + "/Bonus/Value"), "x0");
  EXPECT_EQ(Text(win + "/Total/Value"), "0");

  Tap(win + "/NextButton");
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 1);
  EXPECT_FALSE(Active(win + "/NextButton"));
  EXPECT_FALSE(Active(win + "/Reward"));
  ASSERT_TRUE(FrameUntil([&] { return Loaded(); }));
  EXPECT_EQ(Text("HUD/LevelPill/Text"), "Level 2");
  FrameUntil([&] { return !Active(win); }, 30);
  EXPECT_FALSE(Active(win));

  // The second level is lost on its first attempt: first the hit is felt (the clock nearly
  // holds, the screen flashes), and the lose screen follows once the fall has been seen.
  endedAt = -1;
  TouchToStart();
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  EXPECT_EQ(events.back(), "lost");
  EXPECT_FALSE(Active("LoseScreen"));
  Frame();
  EXPECT_LT(W().GetTime().TimeScale(), 0.1f) << "the hit holds";
  EXPECT_GT(Alpha("LossFlash"), 0.3f);
  int framesToScreen = 1;
  while (!Active("LoseScreen") && framesToScreen < 240) {
    Frame();
    ++framesToScreen;
  }
  // 1.2 s of game time, of which the hold's 0.18 s of real time counted only 5 %.
  EXPECT_NEAR(framesToScreen / 60.0, 1.2 + 0.18 * 0.95, 3.0 / 60.0);
  EXPECT_EQ(W().GetTime().TimeScale(), 1.0f);
  EXPECT_EQ(Alpha("LossFlash"), 0.0f);
  EXPECT_TRUE(Active("LoseScreen"));
  EXPECT_TRUE(Button("LoseScreen/RetryButton").Interactable());
  RunFor(0.3);
  Tap("LoseScreen/RetryButton");
  ASSERT_TRUE(FrameUntil([&] { return Loaded(); }));
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 1);
  FrameUntil([&] { return !Active("LoseScreen"); }, 30);
  EXPECT_FALSE(Active("LoseScreen"));

  // The replay is won.
  endedAt = -1;
  TouchToStart();
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  EXPECT_EQ(events, (std::vector<std::string>{"start 0", "loaded", "won", "start 1", "loaded", "lost",
                                              "start 1", "loaded", "won"}));
  // Coins: 3 kept, 2 taken back with the retry, 2 more.
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 5);
  EXPECT_EQ(Text("HUD/Coins/Count"), "5");
}

TEST_F(OverlayCycleTest, RestartReplaysAndCancelsAWinScreenStillToCome) {
  Start();
  TouchToStart();
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  RunFor(0.4);  // inside the second between the win and its screen
  Tap("HUD/RestartButton");
  EXPECT_EQ(events.back(), "start 0");
  EXPECT_EQ(Alpha("BlackCover"), 1.0f);  // covered while the level reloads
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 0);  // the attempt's coins were taken back
  ASSERT_TRUE(FrameUntil([&] { return Loaded(); }));
  RunFor(2.0);
  EXPECT_FALSE(Active("WinScreen"));
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 0);
  // The restart button was not pressable during the load, and is again now.
  EXPECT_TRUE(Button("HUD/RestartButton").Interactable());
}

TEST_F(OverlayCycleTest, CounterShowsTheTotalAndPulsesOnEveryChange) {
  Start();
  EXPECT_EQ(Text("HUD/Coins/Count"), "0");
  SceneNode& coins = Ui("HUD/Coins");
  EXPECT_EQ(coins.Tag(), "CoinUI");
  EXPECT_EQ(Ui("").Tag(), "Canvas");
  SLS::Data().Game.Coins.SetValue(7);
  EXPECT_EQ(Text("HUD/Coins/Count"), "7");
  EXPECT_EQ(coins.LocalScale(), Vec3(1.2f, 1.2f, 0.0f));
  RunFor(0.05);
  SLS::Data().Game.Coins.SetValue(8);
  RunFor(0.06);  // the first pulse's end resets the scale for both
  EXPECT_EQ(coins.LocalScale(), Vec3(1.0f));
  RunFor(0.1);
  EXPECT_EQ(coins.LocalScale(), Vec3(1.0f));
}

TEST_F(OverlayCycleTest, SettingsFoldOutAndVibrationOffSilencesEveryHapticRequest) {
  Start();
  const std::string s = "HUD/Settings";
  const std::vector<std::string> faded = {s + "/Vibration/Sound/Icon", s + "/Vibration/Icon", s + "/Vibration/Sound",
                                          s + "/Vibration", s + "/Underlay"};
  EXPECT_FALSE(Active(s + "/Vibration"));
  Tap(s + "/SettingsButton");
  RunFor(0.3);
  for (auto& p : faded) EXPECT_EQ(Alpha(p), 1.0f) << p;
  EXPECT_TRUE(Active(s + "/Vibration"));

  Tap(s + "/Vibration");
  EXPECT_FALSE(SLS::Data().Settings.VibrationEnabled.Value());
  EXPECT_EQ(Ui(s + "/Vibration/Icon").GetComponent<ImageView>()->GetSprite(), "vibration_off");
  Tap(s + "/Vibration/Sound");
  EXPECT_FALSE(SLS::Data().Settings.SoundEnabled.Value());
  EXPECT_EQ(Ui(s + "/Vibration/Sound/Icon").GetComponent<ImageView>()->GetSprite(), "sound_off");

  Tap(s + "/SettingsButton");
  RunFor(0.3);
  for (auto& p : faded) EXPECT_EQ(Alpha(p), 0.0f) << p;
  EXPECT_FALSE(Active(s + "/Vibration"));

  // A whole win, count-up included, asks for pulses that never reach the device.
  Haptics& haptics = W().GetServices().GetHaptics();
  haptics.ClearRecords();
  TouchToStart();
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  RunFor(4.0);
  ASSERT_FALSE(haptics.Records().empty());
  for (auto& r : haptics.Records()) EXPECT_FALSE(r.played);
}

TEST_F(OverlayCycleTest, WinScreenMultipliesTheLevelsCoinsByItsBonusBand) {
  Start();
  Haptics& haptics = W().GetServices().GetHaptics();
  TouchToStart();
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  // As a bonus zone of 11 lit segments and 7 coins would leave the level state.
  LevelController::Instance->SetCoinsAmount(7);
  LevelController::Instance->SetBonusAmount(11);
  haptics.ClearRecords();
  RunFor(1.0 + 1.6);  // the screen opens, the count starts at 1.5 s
  EXPECT_EQ(Text("WinScreen/Reward/Value"), "7");
  EXPECT_EQ(Text("WinScreen/Bonus/Value"), "x2");
  const std::string midway = Text("WinScreen/Total/Value");
  EXPECT_GE(std::stoi(midway), 7);
  EXPECT_LT(std::stoi(midway), 14);
  RunFor(1.5);
  EXPECT_EQ(Text("WinScreen/Total/Value"), "14");
  EXPECT_GT(haptics.PlayedCount(HapticType::Light), 10u) << "a light pulse on every step of the count";
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 3) << "the multiplied total is shown, not stored";
}

TEST_F(OverlayCycleTest, LevelLabelShowsTheStoredLevelPlusOne) {
  Start();
  SLS::Data().Game.Level.SetValue(41);
  Tap("HUD/RestartButton");
  EXPECT_EQ(Text("HUD/LevelPill/Text"), "Level 42");
}

TEST_F(OverlayCycleTest, OnTheFirstLevelTheTapShowsHowToSteerUntilTheFirstDragOrTheEnd) {
  Start();
  RunFor(0.25);
  const std::string hint = "Tutorials/HoldToMove";
  EXPECT_FALSE(Active(hint)) << "not before the run starts";
  TouchToStart();
  EXPECT_TRUE(Active(hint));
  // A finger resting with a little jitter has not steered yet; a real sideways drag has.
  W().GetInput().SetPointer(true, {360, 640});
  Frame();
  W().GetInput().SetPointer(true, {370, 660});
  Frame();
  EXPECT_TRUE(Active(hint));
  W().GetInput().SetPointer(true, {400, 660});
  Frame();
  EXPECT_FALSE(Active(hint));
  W().GetInput().SetPointer(false, {400, 660});
  Frame();

  GameC::Instance->RestartLevel();
  ASSERT_TRUE(FrameUntil([&] { return Loaded(); }, 120));
  endedAt = -1;
  TouchToStart();
  EXPECT_TRUE(Active(hint)) << "a replay of the first level shows it again";
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  EXPECT_FALSE(Active(hint)) << "gone with the level's end";

  SLS::Data().Game.Level.SetValue(1);
  GameC::Instance->RestartLevel();
  ASSERT_TRUE(FrameUntil([&] { return Loaded(); }, 120));
  TouchToStart();
  EXPECT_FALSE(Active(hint)) << "later levels trust the player";
}

// A restart pressed in the very frame in which the old level ends (its roller or blade fires
// after the reload has begun): that end belongs to the attempt being left, so no screen opens
// over the reloaded level, nothing is recorded and the stored level stays.
TEST_F(OverlayCycleTest, ALevelEndInTheFrameOfARestartIsIgnored) {
  Start();
  struct Case {
    int level;
    const char* scene;
    double endsAfter;  // the scene's TestLevelEnder
    const char* screen;
    const char* record;
  };
  const Case cases[] = {{0, "first", 0.5, "WinScreen", "CompleteLevel"},
                        {1, "second", 0.25, "LoseScreen", "FailLevel"}};
  auto runStart = std::make_shared<double>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    if (SLS::Data().Game.Level.Value() != c.level) {
      SLS::Data().Game.Level.SetValue(c.level);
      Tap("HUD/RestartButton");
      ASSERT_TRUE(FrameUntil([&] { return Loaded(); }));
      RunFor(0.3);
    }
    *runStart = -1;
    LevelController::Instance->OnLvlStart.Subscribe([this, runStart] {
      if (*runStart < 0) *runStart = Now();
    });
    TouchToStart();
    ASSERT_GE(*runStart, 0);
    // The finger goes down on the restart button and comes up in the frame the level ends.
    const Vec2 restart = Ui("HUD/RestartButton").GetComponent<RectNode>()->ScreenRect().Center();
    W().GetInput().SetPointer(true, restart);
    Frame();
    while (Now() + HeadlessRunner::kFrameSeconds + 1e-6 < *runStart + c.endsAfter) Frame();
    PrefStore& prefs = W().GetServices().Prefs();
    const std::string attempts = std::string("test.attempts.") + c.scene;
    const int attemptsBefore = prefs.GetInt(attempts, 0);
    W().GetInput().SetPointer(false, restart);
    Frame();
    ASSERT_EQ(prefs.GetInt(attempts, 0), attemptsBefore + 1) << "the old level ended in the restart's frame";
    EXPECT_EQ(events.back(), "start " + std::to_string(c.level)) << "no level end heard after the restart";
    ASSERT_TRUE(FrameUntil([&] { return Loaded(); }));
    RunFor(2.0);
    EXPECT_FALSE(Active(c.screen));
    EXPECT_EQ(SLS::Data().Game.Level.Value(), c.level);
    for (const auto& r : W().GetServices().Screen().Records()) EXPECT_NE(r.key, c.record);
  }
}

// A preference file another instance holds: the game plays, with its progress in memory, and
// says so on screen; the first instance's file is not written.
TEST_F(OverlayCycleTest, ASecondInstanceOnOneFilePlaysAndSaysItRunsWithoutSaving) {
  auto first = std::make_unique<PrefStore>(prefs_);
  ASSERT_TRUE(first->Ok()) << first->Error();
  first->SetString("Data", "{\"Game\":{\"Coins\":{\"Value\":44}}}");
  first->Flush();
  Start();
  EXPECT_EQ(Text("HUD/Coins/Count"), "44") << "the stored progress is read";
  Frame();
  ASSERT_TRUE(Active("SaveNotice/Text"));
  EXPECT_EQ(Text("SaveNotice/Text"), "The game is open twice: progress is not saved here");
  TouchToStart();
  ASSERT_TRUE(FrameUntil([&] { return endedAt >= 0; }));
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 47);
  EXPECT_EQ(first->GetString("Data"), "{\"Game\":{\"Coins\":{\"Value\":44}}}");
  first.reset();
  PrefStore after(prefs_);
  EXPECT_EQ(after.GetString("Data"), "{\"Game\":{\"Coins\":{\"Value\":44}}}") << "the second instance wrote nothing";
}

// A disk that fills while the game runs: the player is told once and the line goes after its
// time while the game goes on trying to save; a failure after saving has worked again is told
// again. The store writes on a thread of its own, which the frames do not wait for.
TEST_F(OverlayCycleTest, AFullDiskIsToldOnceWhileSavingIsStillTried) {
  disk_ = std::make_unique<SmallDisk>(sqlite3_int64{1} << 30);
  Start();
  PrefStore& prefs = W().GetServices().Prefs();
  double shownAt = -1;
  auto untilStore = [&](auto done) {  // frames, giving the writer time too
    return FrameUntil([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (shownAt < 0 && Active("SaveNotice/Text")) shownAt = Now();
      return done();
    }, 3000);
  };
  Frame();
  EXPECT_FALSE(Active("SaveNotice/Text"));
  disk_->SetRoom(0);
  TouchToStart();  // every coin of the run is a save
  ASSERT_TRUE(untilStore([&] { return shownAt >= 0; }));
  EXPECT_GT(prefs.UnsavedKeys(), 0u);
  EXPECT_EQ(Text("SaveNotice/Text"), "Progress could not be saved (disk full?); still trying");
  ASSERT_TRUE(FrameUntil([&] { return !Active("SaveNotice/Text"); }));
  EXPECT_NEAR(Now() - shownAt, 6.0, 1.5 / 60);
  // Saves go on failing without the line coming back.
  const auto failed = prefs.FailedWrites();
  for (int coins = 100; coins < 103; ++coins) {
    SLS::Data().Game.Coins.SetValue(coins);
    const double until = Now() + 1.5;
    untilStore([&] { return Now() >= until; });
  }
  EXPECT_GE(prefs.FailedWrites(), failed + 3);
  EXPECT_GT(prefs.UnsavedKeys(), 0u);
  EXPECT_FALSE(Active("SaveNotice/Text"));
  // Room again: the next save takes everything along; a later failure is news again.
  disk_->SetRoom(sqlite3_int64{1} << 30);
  SLS::Data().Game.Coins.SetValue(200);
  ASSERT_TRUE(untilStore([&] { return prefs.UnsavedKeys() == 0; }));
  Frame();
  EXPECT_FALSE(Active("SaveNotice/Text"));
  disk_->SetRoom(0);
  shownAt = -1;
  SLS::Data().Game.Coins.SetValue(201);
  ASSERT_TRUE(untilStore([&] { return shownAt >= 0; }));
  disk_->SetRoom(sqlite3_int64{1} << 30);
  EXPECT_EQ(app_->Shutdown(), 0);
  app_.reset();
  PrefStore after(prefs_);
  EXPECT_NE(after.GetString("Data").find("201"), std::string::npos) << after.GetString("Data");
}
