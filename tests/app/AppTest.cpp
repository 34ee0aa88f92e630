/*
 * Runs the whole application without a window and checks its life cycle: start, fixed frames,
 * pause, quit, saving and the refusal of broken data. The fixture gives each test a temporary
 * folder for its preferences and options that point at a minimal data set; the tests of the QA
 * console and the progress bar switch to the packaged data. Most tests start an App, step it
 * through HeadlessRunner and observe it through phase hooks, service events or scene nodes. Start
 * has to succeed before the world is used, which is why it is asserted.
 */
#include "app/App.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "app/RunApp.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/input/Input.h"
#include "core/ui/ImageView.h"
#include "game/flow/LevelController.h"
#include "core/World.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"

namespace fs = std::filesystem;

namespace {

const std::string kMinimalData = std::string(ROLLRUN_TEST_DATA_DIR) + "/app/minimal";

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/rollrun_app_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    options_.headless = true;
    options_.prefsPath = (dir_ / "prefs.db").string();
    options_.dataDir = kMinimalData;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on.
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_;
  Options options_;
  std::ostringstream err_;
};

int Lines(const std::string& s) {
  int n = 0;
  // Counts line ends rather than lines: text without a final newline counts one less, so \"a\\nb\"
  // gives 1.
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace

TEST_F(AppTest, HeadlessRunLoadsTheMainSceneStepsFixedFramesAndQuitsOnce) {
  App app(options_, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  World& world = app.GetWorld();
  ASSERT_EQ(world.Scenes().LoadedCount(), 1);
  EXPECT_EQ(world.Scenes().GetLoadedAt(0)->Name(), "Main");
  EXPECT_EQ(&world.ActiveScene(), world.Scenes().GetLoadedAt(0));

  int quits = 0;
  world.GetServices().OnApplicationQuit.Subscribe([&] { ++quits; });
  std::vector<float> deltas;
  // The hook samples the time step from inside a frame, so five frames must leave exactly five
  // entries.
  const PhaseHook hook =
      world.AddPhaseHook(FramePhase::CameraRig, [&] { deltas.push_back(world.GetTime().DeltaTime()); });

  EXPECT_EQ(HeadlessRunner::Run(app, 5), 5u);
  EXPECT_EQ(world.GetTime().FrameCount(), 5u);
  ASSERT_EQ(deltas.size(), 5u);
  for (float d : deltas) EXPECT_FLOAT_EQ(d, 1.0f / 60.0f);

  EXPECT_EQ(app.Shutdown(), 0);
  // A repeated shutdown returns the same code and must not raise the quit event again, which
  // `quits` confirms.
  EXPECT_EQ(app.Shutdown(), 0);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(AppTest, WritesMadeDuringTheRunAreOnDiskAfterShutdown) {
  {
    App app(options_, err_);
    ASSERT_EQ(app.Start(), 0) << err_.str();
    World& world = app.GetWorld();
    const PhaseHook hook = world.AddPhaseHook(FramePhase::CameraRig, [&] {
      // Each frame overwrites the value, so after three frames the stored number is 3; a save that
      // missed the last frame would leave 2.
      world.GetServices().Prefs().SetInt("frames", static_cast<int>(world.GetTime().FrameCount()));
    });
    // Written by a quit listener: the last chance a game has to save.
    world.GetServices().OnApplicationQuit.Subscribe([&] { world.GetServices().Prefs().SetString("Data", "{}"); });
    HeadlessRunner::Run(app, 3);
    ASSERT_EQ(app.Shutdown(), 0);
    // Checked while the app (and its store) is still alive: Shutdown itself made them durable.
    // A second store only reads the file the app holds.
    PrefStore reread(options_.prefsPath);
    EXPECT_NE(reread.Error().find("runs without saving"), std::string::npos) << reread.Error();
    EXPECT_EQ(reread.GetInt("frames"), 3);
    EXPECT_EQ(reread.GetString("Data"), "{}");
  }
}

TEST_F(AppTest, RequestQuitEndsARunWithoutAFrameLimit) {
  App app(options_, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  World& world = app.GetWorld();
  const PhaseHook hook = world.AddPhaseHook(FramePhase::CameraRig, [&] {
    // The frame that asks to quit is still finished and counted, so the run returns 7, not 6. With
    // no frame limit, a lost request would leave this test running forever.
    if (world.GetTime().FrameCount() == 7) app.RequestQuit();
  });
  EXPECT_EQ(HeadlessRunner::Run(app, std::nullopt), 7u);
  EXPECT_TRUE(app.QuitRequested());
}

TEST_F(AppTest, PauseIsRaisedOnlyWhenItChanges) {
  App app(options_, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  std::vector<bool> seen;
  app.GetWorld().GetServices().OnApplicationPause.Subscribe([&](bool p) { seen.push_back(p); });
  // The app starts unpaused, so this call changes nothing. Of the four calls only the second and
  // the fourth change the state, giving true and then false.
  app.SetPaused(false);
  app.SetPaused(true);
  app.SetPaused(true);
  app.SetPaused(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(AppTest, BrokenDataFailsTheStartWithOneLineNamingTheFile) {
  struct Case {
    const char* what;
    std::string sceneList;  // empty: no scenes.json at all
    std::string mainScene;
    std::string fileInError;
  };
  // The rows go from the list inward: first the scene list is absent, cut off or empty, then the
  // scene it names is absent, malformed, or valid JSON with a component type that does not exist.
  // The file named in the error moves from the list to the scene accordingly.
  const std::vector<Case> cases = {
      {"missing list", "", "", "scenes.json"},
      {"malformed list", "{\"scenes\": [", "", "scenes.json"},
      {"empty list", "{\"scenes\": []}", "", "scenes.json"},
      {"missing main scene", "{\"scenes\": [\"scenes/main.json\"]}", "", "scenes/main.json"},
      {"malformed main scene", "{\"scenes\": [\"scenes/main.json\"]}", "{\"nodes\": [{]}", "scenes/main.json"},
      {"unknown type", "{\"scenes\": [\"scenes/main.json\"]}",
       "{\"nodes\": [{\"name\": \"A\", \"components\": [{\"type\": \"NoSuchType\"}]}]}", "scenes/main.json"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A folder for each case, so a file written for an earlier row cannot fill in for one that a
    // later row leaves out.
    const fs::path data = dir_ / ("data" + std::to_string(n++));
    fs::create_directories(data);
    if (!c.sceneList.empty()) Write(data / "scenes.json", c.sceneList);
    if (!c.mainScene.empty()) Write(data / "scenes/main.json", c.mainScene);
    Options o = options_;
    o.dataDir = data.string();
    std::ostringstream out, err;
    // Goes through RunApp rather than App to check what a user gets: exit code 1, nothing on the
    // normal output and a single line of error.
    EXPECT_EQ(RunApp(o, out, err), 1) << c.what;
    EXPECT_EQ(out.str(), "") << c.what;
    EXPECT_EQ(Lines(err.str()), 1) << c.what << ": " << err.str();
    EXPECT_NE(err.str().find(c.fileInError), std::string::npos) << c.what << ": " << err.str();
  }
}

TEST_F(AppTest, TheQAConsoleButtonIsOnlyInATestersGameAndATapOnItOpensThePanel) {
  for (bool qa : {false, true}) {
    SCOPED_TRACE(qa ? "--qa" : "a player's game");
    Options o = options_;
    o.dataDir = ROLLRUN_DATA_DIR;
    // Separate preference files keep anything saved by the first pass out of the second.
    o.prefsPath = (dir_ / (qa ? "qa.db" : "player.db")).string();
    o.qa = qa;
    App app(o, err_);
    ASSERT_EQ(app.Start(), 0) << err_.str();
    World& world = app.GetWorld();
    HeadlessRunner::Run(app, 30);
    // The QA node exists in both games; only whether its button is active differs, so the lookup
    // must succeed either way.
    SceneNode* console = world.ActiveScene().FindRoot("Canvas")->Find("QA");
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->Find("ShowButton")->ActiveInHierarchy(), qa);
    // Where the button sits (bottom-right corner, clear of the shop), as a finger would tap.
    world.GetInput().SetPointer(true, {660, 44});
    HeadlessRunner::Run(app, 1);
    // Press and release fall in different frames, so the interface sees the pointer down for one
    // whole frame before it goes up. In the player's game the same tap must leave the panel
    // closed.
    world.GetInput().SetPointer(false, {660, 44});
    HeadlessRunner::Run(app, 1);
    EXPECT_EQ(console->Find("Panel")->ActiveSelf(), qa);
    app.Shutdown();
  }
}

TEST_F(AppTest, TheHudProgressBarFillsFromTheStartToTheBonusZone) {
  Options o = options_;
  o.dataDir = ROLLRUN_DATA_DIR;
  App app(o, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  World& world = app.GetWorld();
  HeadlessRunner::Run(app, 30);
  const ImageView& fill =
      *world.ActiveScene().FindRoot("Canvas")->Find("HUD/Progress/Fill")->GetComponent<ImageView>();
  EXPECT_EQ(fill.FillAmount(), 0.0f) << "before the run";
  // A tap in the middle of the screen starts the run; until then the bar has to stay at zero.
  world.GetInput().SetPointer(true, {360, 640});
  HeadlessRunner::Run(app, 1);
  world.GetInput().SetPointer(false, {360, 640});
  float last = 0;
  bool rose = true;
  // At most 3600 frames, 60 s of game time at 60 steps a second, so a run that never reaches the
  // zone ends in a failure instead of hanging.
  for (int frame = 0; frame < 60 * 60 && !LevelController::Instance->InsideBonusZone(); ++frame) {
    HeadlessRunner::Run(app, 1);
    // Collected in a flag and checked once after the loop, so a falling bar gives one failure
    // rather than one for each frame.
    rose = rose && fill.FillAmount() >= last;
    last = fill.FillAmount();
    // Catches a bar that stays empty and only jumps to full at the end, which the check for never
    // falling would let pass.
    if (frame == 60 * 5) {
      EXPECT_GT(last, 0.05f) << "5 s into the run";
    }
  }
  // Tells reaching the zone from running out of frames; without it the last check would blame the
  // bar for a run that stopped short.
  ASSERT_TRUE(LevelController::Instance->InsideBonusZone());
  EXPECT_TRUE(rose) << "the bar never goes back";
  EXPECT_NEAR(fill.FillAmount(), 1.0f, 0.02f) << "full where the zone begins";
  app.Shutdown();
}
