// The packaged game as a player meets the shop, one program run after another on the same
// preference file: coins earned over levels, a look bought through the pointer and seen on the
// roller, and still worn after the program starts again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/services/PrefStore.h"
#include "e2e/ProcessRunner.h"
#include "game/persistence/SaveDocument.h"
#include "render/PngImage.h"

namespace fs = std::filesystem;

namespace {

class ShopBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rollrun-shop-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  e2e::ProcessResult Run(const std::string& prefs, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--autoplay", "--prefs", (dir_ / prefs).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return e2e::RunProcess(ROLLRUN_BINARY, args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
                           std::chrono::seconds(240));
  }
  // A picture of the roller early in the first run.
  PngImage Shot(const std::string& prefs, const std::string& name, std::vector<std::string> extra = {}) {
    const std::string file = (dir_ / name).string();
    extra.insert(extra.end(), {"--screenshot", file, "--at", "2.5"});
    const e2e::ProcessResult r = Run(prefs, extra);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return PngImage::Read(file);
  }
  struct Stored {
    int coins = -1;
    std::string shop;
  };
  Stored Read(const std::string& prefs) {
    PrefStore store((dir_ / prefs).string());
    Stored s;
    SaveLoadData data;
    if (SaveDocument::Read(store.GetString("Data"), data).Clean()) s.coins = data.Game.Coins.Value();
    s.shop = store.GetString("Shop", "<none>");
    return s;
  }
  fs::path dir_;
};

// Pixels of the candy look's pink in the lower half of a 450 × 800 frame, where the roller
// rolls: reddish with blue in it, unlike the cream starting body, the red items and the track.
int PinkPixels(const PngImage& img) {
  int n = 0;
  for (int y = 150; y < 420; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Color c = img.At(x, y);
      n += c.r > 0.6f && c.r - c.g > 0.2f && c.b > 0.4f && c.b > c.g;
    }
  return n;
}

TEST_F(ShopBinaryTest, CoinsEarnedOverLevelsBuyALookThatIsDrawnAndStaysAfterARestart) {
  // Three levels of normal play; the bot leaves the shop alone.
  const e2e::ProcessResult earn = Run("prefs.db", {"--levels", "3"});
  ASSERT_EQ(earn.exitCode, 0) << earn.err;
  const Stored earned = Read("prefs.db");
  ASSERT_GE(earned.coins, 25);  // candy costs 25
  EXPECT_EQ(earned.shop, "<none>");
  fs::copy_file(dir_ / "prefs.db", dir_ / "plain.db");

  const PngImage plain = Shot("plain.db", "plain.png");
  const PngImage bought = Shot("prefs.db", "bought.png", {"--shop-picks", "Roller:1"});
  const Stored after = Read("prefs.db");
  EXPECT_EQ(after.coins, earned.coins - 25);
  EXPECT_NE(after.shop.find("\"Roller\":{\"Owned\":[\"dough\",\"candy\"],\"Equipped\":\"candy\"}"), std::string::npos)
      << after.shop;

  // The program starts again on the same file: the look is still worn, nothing is taken again.
  const PngImage again = Shot("prefs.db", "again.png");
  EXPECT_EQ(Read("prefs.db").coins, after.coins);
  ASSERT_FALSE(plain.Empty());
  ASSERT_FALSE(bought.Empty());
  ASSERT_FALSE(again.Empty());
  EXPECT_LT(PinkPixels(plain), 50);
  EXPECT_GT(PinkPixels(bought), 1500) << "the bought look is not drawn";
  EXPECT_GT(PinkPixels(again), 1500) << "the look is lost after a restart";
}

}  // namespace
