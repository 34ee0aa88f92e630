#include "app/WindowRunner.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/services/Services.h"

namespace fs = std::filesystem;

namespace {

class WindowRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never a developer's real display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    char tmpl[] = "/tmp/rollrun_win_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    options_.prefsPath = (dir_ / "prefs.db").string();
    options_.dataDir = std::string(ROLLRUN_TEST_DATA_DIR) + "/app/minimal";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Pushes SDL events from inside a frame, as the platform would between two frames.
  static void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
    SDL_PushEvent(&e);
  }

  fs::path dir_;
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
  EXPECT_EQ(WindowRunner::Run(app, std::nullopt, err_), 0) << err_.str();
  EXPECT_EQ(world.GetTime().FrameCount(), 4u);
  EXPECT_TRUE(app.QuitRequested());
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
  EXPECT_FLOAT_EQ(seen[1].position.y, static_cast<float>(WindowRunner::kHeight - 20));
  EXPECT_TRUE(seen[2].up);
  EXPECT_FALSE(seen[2].held);
  EXPECT_FLOAT_EQ(seen[2].position.x, 110.0f);
}
