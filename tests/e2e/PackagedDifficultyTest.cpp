// The packaged levels against the laziest fingers, through real pointer input: a player who
// only taps to start and then never steers, and one who drags once to an edge of the screen and
// stays there. The first level teaches (all three win it); from the third level on no line a
// finger holds from start to finish survives, so all three lose every one of those levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Sanitizers.h"
#include "core/services/PrefStore.h"
#include "e2e/ProcessRunner.h"

namespace fs = std::filesystem;

namespace {

/// A replay that taps the middle of the screen on frame 30 and, for `drag` ≠ 0, drags 360 px
/// toward that side over half a second (the player ends on the track's edge) and lets go.
std::string LazyFinger(int drag) {
  std::string text = "rollrun-replay 1\nseed 1\nautoplay 0\n30 down 360 300\n";
  int x = 360, frame = 31;
  for (int i = 0; i < 30 && drag != 0; ++i) {
    x += 12 * drag;
    text += std::to_string(frame++) + " down " + std::to_string(x) + " 300\n";
  }
  text += std::to_string(frame) + " up " + std::to_string(x) + " 300\nend 12000\n";
  return text;
}

class PackagedDifficultyTest : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(PackagedDifficultyTest, HoldingStillOrAnEdgeWinsOnlyWhereNoBladeStands) {
  const int stored = GetParam();  // the save's level index: the level shown as stored + 1
  // Level 1 has no blade; level 2 is not pinned (its blades have a wide gap: one line wins).
  const bool won = stored == 0;
  char tmpl[] = "/tmp/rollrun_lazy_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  for (const int drag : {0, -1, 1}) {
    SCOPED_TRACE(drag == 0 ? "holding still" : (drag < 0 ? "holding the left edge" : "holding the right edge"));
    const fs::path replay = dir / ("finger" + std::to_string(drag + 1) + ".txt");
    std::ofstream(replay) << LazyFinger(drag);
    const fs::path prefs = dir / ("prefs" + std::to_string(drag + 1) + ".db");
    {
      PrefStore store(prefs.string());
      ASSERT_TRUE(store.Ok()) << store.Error();
      store.SetString("Data", nlohmann::json{{"Game", {{"Level", {{"Value", stored}}}}}}.dump());
      store.Flush();
    }
    auto r = e2e::RunProcess(ROLLRUN_BINARY,
                             {"--headless", "--replay", replay.string(), "--levels", "1", "--report", "--prefs",
                              prefs.string(), "--data", ROLLRUN_DATA_DIR},
                             {}, std::chrono::seconds(300));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto line = nlohmann::json::parse(r.out);
    EXPECT_EQ(line.value("level", -1), stored) << r.out;
    EXPECT_EQ(line.value("won", !won), won) << r.out;
  }
  fs::remove_all(dir);
}

// Every level in the plain build; the sanitized build, ten times slower, plays the first, the
// first with blades everywhere and the last.
#if ROLLRUN_ADDRESS_SANITIZER
INSTANTIATE_TEST_SUITE_P(Levels, PackagedDifficultyTest, ::testing::Values(0, 2, 11),
#else
INSTANTIATE_TEST_SUITE_P(Levels, PackagedDifficultyTest, ::testing::Values(0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11),
#endif
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param + 1);
                         });
