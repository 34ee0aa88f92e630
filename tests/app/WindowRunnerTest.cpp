/*
 * Runs the app through the window runner on SDL's offscreen video and dummy audio drivers. Hooks
 * in the camera phase push SDL events at chosen frame counts, and the tests then look at what
 * arrived: pause notices, pointer state, saved coins or a screenshot. An event pushed during one
 * frame is seen in the next, which the expected frame numbers rely on. The letterbox arithmetic is
 * also checked alone, without a window.
 */
#include "app/WindowRunner.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Letterbox.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/services/Services.h"
#include "game/persistence/SaveLoadData.h"
#include "game/persistence/SaveLoadSystem.h"
#include "render/PngImage.h"

namespace fs = std::filesystem;

namespace {

class WindowRunnerTest : public ::testing::Test {
 protected:
  // Never a developer's real display, also for a second run in a test (SDL_Quit at the end
  // of a run clears the hints, not the environment).
  static void SetUpDrivers() {
    // The final 1 replaces a value that is already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  }
  void SetUp() override {
    SetUpDrivers();
    char tmpl[] = "/tmp/rollrun_win_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    options_.prefsPath = (dir_ / "prefs.db").string();
    options_.dataDir = std::string(ROLLRUN_TEST_DATA_DIR) + "/app/minimal";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Pushes SDL events from inside a frame, as the platform would between two frames.
  static void Push(Uint32 type, Uint8 windowEvent = 0) {
    // Zeroed first, so fields a test does not set hold no stray values.
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so this field is written just for window events; in other types the
    // same bytes mean something else.
    if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
    // SDL copies the event into its queue, so a local variable is enough.
    SDL_PushEvent(&e);
  }

  fs::path dir_;
  // Starting point for the tests' apps. GoogleTest builds a new fixture for each test, so a change
  // made here does not reach the next one.
  Options options_;
  std::ostringstream err_;
};

}  // namespace

TEST_F(WindowRunnerTest, LifecycleEventsReachTheServicesAndSdlQuitEndsTheRun) {
  App app(options_, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  World& world = app.GetWorld();
  std::vector<bool> pauses;
  world.GetServices().OnApplicationPause.Subscribe([&](bool p) { pauses.push_back(p); });
  const PhaseHook hook = world.AddPhaseHook(FramePhase::CameraRig, [&] {
    // Frame 2 sends the desktop pair of events and frame 3 the mobile pair; both must come out as
    // a pause followed by a resume.
    switch (world.GetTime().FrameCount()) {
      case 2:
        Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
        Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
        break;
      case 3:
        Push(SDL_APP_WILLENTERBACKGROUND);
        Push(SDL_APP_DIDENTERFOREGROUND);
        break;
      case 4:
        Push(SDL_QUIT);
        break;
      default:
        break;
    }
  });
  // No frame limit is given, so the run lasts until the SDL_QUIT pushed in frame 4.
  EXPECT_EQ(WindowRunner::Run(app, std::nullopt, err_), 0) << err_.str();
  // Still 4: the quit takes effect before a fifth frame begins.
  EXPECT_EQ(world.GetTime().FrameCount(), 4u);
  EXPECT_TRUE(app.QuitRequested());
  // Minimise and restore give the first true and false, background and foreground the second.
  EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(app.Shutdown(), 0);
}

TEST_F(WindowRunnerTest, MouseIsTheFingerInScreenPixelsFromTheBottomLeft) {
  App app(options_, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  World& world = app.GetWorld();
  struct Seen {
    bool down, held, up;
    Vec2 position;
  };
  std::vector<Seen> seen;
  const PhaseHook hook = world.AddPhaseHook(FramePhase::CameraRig, [&] {
    const Input& in = world.GetInput();
    // Recorded before anything is pushed, so seen[0] is frame 1 without a touch and the press
    // pushed in frame 1 appears in seen[1].
    seen.push_back({in.PointerDown(), in.PointerHeld(), in.PointerUp(), in.PointerPosition()});
    SDL_Event e{};
    if (world.GetTime().FrameCount() == 1) {
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 100;
      e.button.y = 20;
      SDL_PushEvent(&e);
    } else if (world.GetTime().FrameCount() == 2) {
      e.type = SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      // Ten pixels right of the press, so the last check can tell the release position from the
      // old one.
      e.button.x = 110;
      e.button.y = 20;
      SDL_PushEvent(&e);
    }
  });
  EXPECT_EQ(WindowRunner::Run(app, 3, err_), 0) << err_.str();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].held);
  EXPECT_TRUE(seen[1].down);
  EXPECT_TRUE(seen[1].held);
  EXPECT_FLOAT_EQ(seen[1].position.x, 100.0f);
  // SDL counts y down from the top and the game counts it up from the bottom, so 20 becomes
  // kHeight - 20.
  EXPECT_FLOAT_EQ(seen[1].position.y, static_cast<float>(WindowRunner::kHeight - 20));
  EXPECT_TRUE(seen[2].up);
  // In the frame that reports the release, the pointer no longer counts as held.
  EXPECT_FALSE(seen[2].held);
  EXPECT_FLOAT_EQ(seen[2].position.x, 110.0f);
}

TEST_F(WindowRunnerTest, EscapeOrQQuitsAfterTheFrameWithTheProgressSaved) {
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_q}) {
    Options o = options_;
    o.dataDir = ROLLRUN_DATA_DIR;  // the game's own save system
    // A database for each key, so the second pass does not start from the coins saved by the
    // first.
    o.prefsPath = (dir_ / ("quit" + std::to_string(key) + ".db")).string();
    int coins = 0;
    {
      // Lives in an inner scope, so it is destroyed before the second app opens the same
      // preferences file.
      App app(o, err_);
      ASSERT_EQ(app.Start(), 0) << err_.str();
      World& world = app.GetWorld();
      const PhaseHook hook = world.AddPhaseHook(FramePhase::CameraRig, [&] {
        // Without a save system no key is pushed and coins stays 0, which the ASSERT after the run
        // reports.
        if (world.GetTime().FrameCount() != 3 || !SaveLoadSystem::Instance) return;
        // Two changes in a row: the second waits for the save cooldown, so only a clean quit
        // writes it.
        StoredValue<int>& cell = SaveLoadSystem::Instance->Data()->Game.Coins;
        cell.SetValue(cell.Value() + 1);
        // Starting from N coins, the first change stores N + 1 and the second N + 2. If just the
        // first reached the file, the reload would give N + 1 and fail.
        coins = cell.Value() + 1;
        cell.SetValue(coins);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
      });
      // The limit of 100 is a backstop: a key that does not quit fails the frame count check
      // instead of hanging the test.
      EXPECT_EQ(WindowRunner::Run(app, 100, err_), 0) << err_.str();
      EXPECT_EQ(world.GetTime().FrameCount(), 3u) << "key " << key;
      EXPECT_EQ(app.Shutdown(), 0) << err_.str();
    }
    ASSERT_NE(coins, 0) << "the main scene has no save system";
    // The second app is started but not run; Start alone must bring the saved coins back.
    o.headless = true;
    App again(o, err_);
    ASSERT_EQ(again.Start(), 0) << err_.str();
    ASSERT_TRUE(SaveLoadSystem::Instance);
    EXPECT_EQ(SaveLoadSystem::Instance->Data()->Game.Coins.Value(), coins) << "key " << key;
    again.Shutdown();
  }
}

TEST(LetterboxTest, AWideWindowShowsTheWholePortraitGameInACentredColumn) {
  struct Case {
    int width, height;
    // In the order x, y, width, height.
    Letterbox::Area area;
  };
  const std::vector<Case> cases = {
      {450, 800, {0, 0, 450, 800}},     // the design's aspect: all of it
      {400, 800, {0, 0, 400, 800}},     // narrower (a tall phone): all of it, as the page does
      {1280, 720, {437, 0, 405, 720}},  // landscape: a 9:16 column in the middle
      {801, 800, {175, 0, 450, 800}},   // a little wider than it is tall
      {2, 1, {0, 0, 1, 1}},             // tiny: never an empty area
      {0, 0, {0, 0, 0, 0}},             // minimised
  };
  // For 1280x720 the column is 720 * 9 / 16 = 405 wide, and its left edge (1280 - 405) / 2 = 437.5
  // is cut to 437. For 2x1 the width of 0.56 would be cut to 0, so it is held at 1.
  for (const Case& c : cases) EXPECT_EQ(Letterbox::Fit(c.width, c.height), c.area) << c.width << "x" << c.height;

  // The mouse in window units lands in the column's pixels, y up; a high-density display has
  // twice the pixels of the window's units.
  const Letterbox::Area wide = Letterbox::Fit(2560, 1440);
  // The scale is 2560 / 1280 = 2, so the mouse at (640, 100) is pixel (1280, 200). The column is
  // 810 wide and starts at 875, which gives x 405, its middle, and y 1440 - 200 = 1240.
  const Vec2 p = Letterbox::ToArea(640, 100, 1280, 720, 2560, 1440, wide);
  EXPECT_FLOAT_EQ(p.x, 1280.0f - static_cast<float>(wide.x));
  EXPECT_FLOAT_EQ(p.y, 1440.0f - 200.0f);
  // Pixel 20 minus 875 is -855: a press in a bar stays outside the column and is not pulled to its
  // edge.
  EXPECT_LT(Letterbox::ToArea(10, 100, 1280, 720, 2560, 1440, wide).x, 0.0f) << "a press in the left bar";
}

TEST_F(WindowRunnerTest, ALandscapeWindowDrawsThePortraitGameBetweenBarsAndMapsTheMouseIntoIt) {
  // The same frame of the game in a portrait window of the column's size and in a landscape
  // window: the column must hold that whole picture, the rest the bars' colour.
  options_.dataDir = ROLLRUN_DATA_DIR;
  // Both windows take their picture at the same moment; otherwise the two could not be compared.
  options_.screenshotAt = 0.5;
  // Runs a fresh app in a window of the given size and returns its screenshot. With a presses list
  // it also clicks once and records where the game saw the press.
  auto shoot = [&](int width, int height, const std::string& name, std::vector<Vec2>* presses) {
    Options o = options_;
    o.screenshotFile = (dir_ / name).string();
    o.prefsPath = (dir_ / (name + ".db")).string();
    App app(o, err_);
    // EXPECT and not ASSERT, because a fatal check returns without a value and this lambda returns
    // an image.
    EXPECT_EQ(app.Start(), 0) << err_.str();
    World& world = app.GetWorld();
    // Declared outside the if, so that it is still in scope during Run.
    PhaseHook hook;
    if (presses != nullptr)
      hook = world.AddPhaseHook(FramePhase::CameraRig, [&world, presses] {
        // Comes before the frame check, since the click pushed in frame 1 arrives in a later
        // frame.
        if (world.GetInput().PointerDown()) presses->push_back(world.GetInput().PointerPosition());
        if (world.GetTime().FrameCount() != 1) return;
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 1280 / 2;
        e.button.y = 20;
        SDL_PushEvent(&e);
      });
    WindowRun run;
    run.width = width;
    run.height = height;
    EXPECT_EQ(WindowRunner::Run(app, run, err_), 0) << err_.str();
    app.Shutdown();
    return PngImage::Read(o.screenshotFile);
  };
  const Letterbox::Area area = Letterbox::Fit(1280, 720);
  const PngImage portrait = shoot(area.width, area.height, "portrait.png", nullptr);
  std::vector<Vec2> presses;
  const PngImage wide = shoot(1280, 720, "landscape.png", &presses);
  ASSERT_EQ(portrait.width, area.width);
  ASSERT_EQ(wide.width, 1280);
  ASSERT_EQ(wide.height, 720);

  const Vec3 bars(WindowRunner::kBars[0], WindowRunner::kBars[1], WindowRunner::kBars[2]);
  // The last four arguments are the left, top, right and bottom edges, not a size.
  EXPECT_EQ(wide.Count(bars, 0.01f, 0, 0, area.x, 720), area.x * 720) << "left bar";
  // Here 1280 - 437 - 405 = 438, one more than the left bar, because the 875 spare pixels do not
  // halve evenly.
  const int right = 1280 - area.x - area.width;
  EXPECT_EQ(wide.Count(bars, 0.01f, area.x + area.width, 0, 1280, 720), right * 720) << "right bar";
  int differing = 0;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      const Color a = portrait.At(x, y), b = wide.At(area.x + x, y);
      // The differences of the three channels are summed, so small rounding in the drawing does
      // not count.
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f) ++differing;
    }
  // Allows half a percent of the column: 291600 / 200 = 1458 pixels.
  EXPECT_LT(differing, area.width * area.height / 200) << "the column is not the portrait picture";
  // Two blank pictures would match perfectly, so the picture must also have some content.
  EXPECT_GT(portrait.DistinctColours(), 8u) << "a blank frame";

  ASSERT_EQ(presses.size(), 1u);
  // 640 - 437 = 203 from the column's left edge; the height is 720 - 20 = 700.
  EXPECT_FLOAT_EQ(presses[0].x, 640.0f - static_cast<float>(area.x));
  EXPECT_FLOAT_EQ(presses[0].y, 700.0f);
}

TEST_F(WindowRunnerTest, FrameFiguresAreKeptOnlyForABenchRun) {
  struct Case {
    std::optional<std::uint64_t> benchFrames;
    std::uint64_t kept;
  };
  for (const Case& c : {Case{std::nullopt, 0}, Case{5, 5}}) {
    SetUpDrivers();  // the run before shut SDL down, hints and all
    Options options = options_;
    options.benchFrames = c.benchFrames;
    App app(options, err_);
    ASSERT_EQ(app.Start(), 0) << err_.str();
    std::ostringstream out;
    // A value neither case expects, so a runner that never writes it fails the check.
    std::uint64_t kept = 99;
    WindowRun run;
    // Far more than the 5 bench frames, so keeping a figure for all 90 would show.
    run.frames = 90;
    run.frameSeconds = [](std::uint64_t) { return 1.0f / 60.0f; };
    run.out = &out;
    run.figuresKept = &kept;
    EXPECT_EQ(WindowRunner::Run(app, run, err_), 0) << err_.str();
    EXPECT_EQ(kept, c.kept) << "a window session must not grow by a record per frame";
    EXPECT_EQ(app.Shutdown(), 0);
  }
}
