// The packaged levels' difficulty curve, played as a player who only taps to start and then
// never steers: the first level teaches (holding still wins it), the last one does not forgive it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/services/PrefStore.h"
#include "e2e/ProcessRunner.h"

namespace fs = std::filesystem;

namespace {

struct StillCase {
  int storedLevel;  // the save's level index the run starts at
  bool won;
};

}  // namespace

TEST(PackagedDifficultyTest, HoldingStillWinsTheFirstLevelAndLosesTheLast) {
  char tmpl[] = "/tmp/rollrun_still_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  // One tap to start, then the finger stays off the screen for the whole level.
  const fs::path replay = dir / "still.txt";
  std::ofstream(replay) << "rollrun-replay 1\nseed 1\nautoplay 0\n30 down 360 300\n32 up 360 300\nend 7000\n";

  for (const StillCase c : {StillCase{0, true}, StillCase{11, false}}) {
    SCOPED_TRACE("stored level " + std::to_string(c.storedLevel));
    const fs::path prefs = dir / ("level" + std::to_string(c.storedLevel) + ".db");
    {
      PrefStore store(prefs.string());
      ASSERT_TRUE(store.Ok()) << store.Error();
      store.SetString("Data", nlohmann::json{{"Game", {{"Level", {{"Value", c.storedLevel}}}}}}.dump());
      store.Flush();
    }
    auto r = e2e::RunProcess(ROLLRUN_BINARY,
                             {"--headless", "--replay", replay.string(), "--levels", "1", "--report", "--prefs",
                              prefs.string(), "--data", ROLLRUN_DATA_DIR},
                             {}, std::chrono::seconds(300));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto line = nlohmann::json::parse(r.out);
    EXPECT_EQ(line.value("level", -1), c.storedLevel) << r.out;
    EXPECT_EQ(line.value("won", !c.won), c.won) << r.out;
  }
  fs::remove_all(dir);
}
