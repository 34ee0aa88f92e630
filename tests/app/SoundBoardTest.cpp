#include "app/SoundBoard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/App.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "game/persistence/SLS.h"

namespace fs = std::filesystem;

TEST(SoundBoardTest, EveryEffectIsShortAndWithinFullScale) {
  for (SoundEffect e : {SoundEffect::Pickup, SoundEffect::Coin, SoundEffect::Cut, SoundEffect::Bin,
                        SoundEffect::Win, SoundEffect::Lose}) {
    const std::vector<float> s = SoundBoard::Synthesize(e);
    ASSERT_FALSE(s.empty());
    EXPECT_LT(s.size(), static_cast<std::size_t>(SoundBoard::kSampleRate));  // under a second
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 1.0f);
    EXPECT_GT(*hi, 0.05f) << "audible";
  }
}

TEST(SoundBoardTest, GameSignalsPlayEffectsExceptWhileTheStoredSettingIsOff) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  char tmpl[] = "/tmp/rollrun_sound_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  Options options;
  options.prefsPath = (dir / "prefs.db").string();
  options.dataDir = ROLLRUN_DATA_DIR;
  std::ostringstream err;
  {
    App app(options, err);
    ASSERT_EQ(app.Start(), 0) << err.str();
    World& world = app.GetWorld();
    world.Step(1.0f / 60.0f);
    SoundBoard sound(world);
    ASSERT_TRUE(sound.Open());
    Haptics& haptics = world.GetServices().GetHaptics();

    haptics.Play(HapticType::Success);  // a won level
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(sound.Started(), 1u);
    SLS::Data().Game.Coins.SetValue(SLS::Data().Game.Coins.Value() + 1);
    haptics.Play(HapticType::Light);  // a coin asks for a pulse too: one sound, the coin's
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(sound.Started(), 2u);

    SLS::Data().Settings.SoundEnabled.SetValue(false);
    haptics.Play(HapticType::Failure);
    haptics.Play(HapticType::Medium);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(sound.Started(), 2u) << "sound is switched off";
    SLS::Data().Settings.SoundEnabled.SetValue(true);
    haptics.Play(HapticType::Medium);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(sound.Started(), 3u);
    EXPECT_EQ(app.Shutdown(), 0);
  }
  fs::remove_all(dir);
}
