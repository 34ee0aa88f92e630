/*
 * Checks the synthesized effects as plain samples, then runs the real game with a sound board
 * attached and counts what it starts. The fixture starts the app, steps it one frame and only then
 * builds the board on the app's world, so teardown has to drop the board first. The tests raise
 * cues on the services' event or let play raise them, step the world, and compare the board's
 * counters.
 */
#include "app/SoundBoard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/App.h"
#include "app/SdlSoundOutput.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/physics/BoxCollider.h"
#include "core/services/Services.h"
#include "core/ui/Canvas.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/flow/LevelController.h"
#include "game/persistence/SLS.h"
#include "game/slicing/Blade.h"

namespace fs = std::filesystem;

// The effects are listed by hand, so a new one has to be added here before these limits cover it.
TEST(SoundBoardTest, EveryEffectIsShortAndWithinFullScale) {
  for (SoundEffect e : {SoundEffect::Pickup, SoundEffect::Coin, SoundEffect::Cut, SoundEffect::Bin,
                        SoundEffect::Win, SoundEffect::Lose}) {
    const std::vector<float> s = SoundBoard::Synthesize(e);
    // Must stop the test: on an empty vector minmax_element returns end iterators, which are
    // dereferenced below.
    ASSERT_FALSE(s.empty());
    EXPECT_LT(s.size(), static_cast<std::size_t>(SoundBoard::kSampleRate));  // under a second
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 1.0f);
    EXPECT_GT(*hi, 0.05f) << "audible";
  }
}

namespace {
/// The game started on the packaged data (sound through SDL's dummy driver), with a sound board
/// listening to it; preferences in a folder of the test's own.
class SoundBoardInGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Override priority beats an SDL_AUDIODRIVER variable in the environment, so the choice holds
    // on a machine with real audio. It has to be set before Open.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/rollrun_sound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Options options;
    options.prefsPath = (dir_ / "prefs.db").string();
    options.dataDir = ROLLRUN_DATA_DIR;
    app_.emplace(options, err_);
    ASSERT_EQ(app_->Start(), 0) << err_.str();
    app_->GetWorld().Step(kFrame);
    sound_.emplace(app_->GetWorld());
    ASSERT_TRUE(sound_->Open(std::make_unique<SdlSoundOutput>()));
  }
  // GoogleTest calls this even after SetUp stopped at a failed ASSERT, so app_ may still be empty
  // here. The board goes before the app because it was built on the app's world.
  void TearDown() override {
    sound_.reset();
    if (app_) {
      EXPECT_EQ(app_->Shutdown(), 0);
    }
    app_.reset();
    fs::remove_all(dir_);
  }
  World& GetWorld() { return app_->GetWorld(); }

  static constexpr float kFrame = 1.0f / 60.0f;
  fs::path dir_;
  // Declared before app_, so it is destroyed after the app that was given it.
  std::ostringstream err_;
  std::optional<App> app_;
  std::optional<SoundBoard> sound_;
};
}  // namespace

TEST_F(SoundBoardInGameTest, CuesPlayOncePerFrameAndKindExceptWhileTheStoredSettingIsOff) {
  World& world = GetWorld();
  SoundBoard& sound = *sound_;
  auto& cue = world.GetServices().OnSoundCue;
  struct Case {
    std::vector<std::string_view> cues;  // raised in one frame
    // One entry for each expected start, so an effect listed twice must start twice.
    std::vector<SoundEffect> played;
  };
  const Case cases[] = {
      {{"win"}, {SoundEffect::Win}},
      {{"pickup", "coin"}, {SoundEffect::Coin}},  // a coin covers its own pickup
      {{"pickup", "pickup", "bin", "bin"}, {SoundEffect::Pickup, SoundEffect::Bin}},
      {{"lose", "refused"}, {SoundEffect::Lose, SoundEffect::Lose}},
      {{"cut", "cut"}, {SoundEffect::Cut}},
      {{"no such cue"}, {}},
  };
  for (const Case& c : cases) {
    std::array<std::size_t, kSoundEffectCount> before{}, expected{};
    // The board is shared by all the cases and its counters keep growing, so the check is on the
    // rise since this point and not on absolute counts.
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = expected[i] = sound.Started(static_cast<SoundEffect>(i));
    // For "lose" and "refused" this adds two to Lose: different cues that share an effect are not
    // merged, while "cut" raised twice adds just one.
    for (SoundEffect e : c.played) ++expected[static_cast<std::size_t>(e)];
    // All the cues go out before the single Step, which is what puts them in the same frame.
    for (std::string_view name : c.cues) cue.Invoke(name);
    world.Step(kFrame);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(sound.Started(static_cast<SoundEffect>(i)), expected[i]) << c.cues.size() << " cues, effect " << i;
  }

  const std::size_t started = sound.Started();
  // The setting changes while the board is open, so it has to be obeyed without building the board
  // again.
  SLS::Data().Settings.SoundEnabled.SetValue(false);
  cue.Invoke("bin");
  world.Step(kFrame);
  EXPECT_EQ(sound.Started(), started) << "sound is switched off";
  SLS::Data().Settings.SoundEnabled.SetValue(true);
  cue.Invoke("bin");
  world.Step(kFrame);
  // A rise of exactly one also shows that the cue raised while sound was off is dropped, not kept
  // for later; otherwise this would be two.
  EXPECT_EQ(sound.Started(), started + 1);
}

TEST_F(SoundBoardInGameTest, APlayedLevelSoundsItsPickupsCoinsAndWin) {
  World& world = GetWorld();
  SoundBoard& sound = *sound_;
  // Waits at most 600 frames, ten seconds of game time, for the first level to appear.
  for (int i = 0; i < 600 && !LevelController::Instance; ++i) world.Step(kFrame);
  ASSERT_TRUE(LevelController::Instance) << "the first level loaded";
  AutoplayBot bot(world);
  ASSERT_TRUE(bot.Attach());
  // The bot gets at most 5400 frames, 90 seconds of game time. The loop ends on the first win
  // sound, so a quick win costs no extra frames.
  for (int i = 0; i < 60 * 90 && sound.Started(SoundEffect::Win) == 0; ++i) world.Step(kFrame);
  EXPECT_EQ(sound.Started(SoundEffect::Win), 1u);
  EXPECT_EQ(sound.Started(SoundEffect::Lose), 0u);
  EXPECT_GT(sound.Started(SoundEffect::Pickup), 0u);
  EXPECT_GT(sound.Started(SoundEffect::Coin), 0u);
}

TEST_F(SoundBoardInGameTest, ABladeCuttingTheRollersBodyPlaysTheCutSoundOnce) {
  World& world = GetWorld();
  SoundBoard& sound = *sound_;
  for (int i = 0; i < 600 && !LevelController::Instance; ++i) world.Step(kFrame);
  ASSERT_TRUE(LevelController::Instance) << "the first level loaded";
  bool started = false;
  LevelController::Instance->OnLvlStart.Subscribe([&] { started = true; });
  // A blade a few metres ahead, clear of the player but through the roller's right end.
  SceneNode& blade = world.CreateNode("TestBlade", &LevelController::Instance->Node());
  blade.SetPosition({0.8f, 0.6f, 5.0f});
  blade.AddComponent<Blade>();
  auto& box = blade.AddComponent<BoxCollider>();
  // With the box centred on its node, a height of 1.2 at y 0.6 reaches from 0 to 1.2.
  box.SetSize({0.05f, 1.2f, 0.2f});
  box.SetTrigger(true);
  // Touches on the middle of the screen until the run starts.
  const Vec2 middle = Canvas::kDesignResolution * 0.5f * world.ScreenScale();
  // Even frames press and odd frames release, so a new touch begins every second frame until
  // OnLvlStart is heard.
  for (int i = 0; i < 120 && !started; ++i) {
    world.GetInput().SetPointer(i % 2 == 0, middle);
    world.Step(kFrame);
  }
  ASSERT_TRUE(started);
  // The loop may have ended on a pressing frame, so the pointer is let go before the run goes on.
  world.GetInput().SetPointer(false, middle);
  for (int i = 0; i < 120 && sound.Started(SoundEffect::Cut) == 0; ++i) world.Step(kFrame);
  EXPECT_EQ(sound.Started(SoundEffect::Cut), 1u);
  // One more second gives a repeated cut the time to show up in the count.
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_EQ(sound.Started(SoundEffect::Cut), 1u) << "one cut, one sound";
}
