// The packaged game plays itself headless from the first touch: every level is a real run in
// which the roller collects items and the bonus-zone finale wins it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/Options.h"
#include "app/RunApp.h"

namespace fs = std::filesystem;

TEST(PackagedLevelsTest, EveryPackagedLevelIsWonByItsFinaleWithItemsCollected) {
  const fs::path prefs = fs::temp_directory_path() / ("rollrun-packaged-" + std::to_string(::getpid()) + ".db");
  fs::remove(prefs);
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.report = true;
  o.levels = 3;
  o.frames = 20000;
  o.prefsPath = prefs.string();
  o.dataDir = ROLLRUN_DATA_DIR;
  std::ostringstream out, err;
  ASSERT_EQ(RunApp(o, out, err), 0) << err.str();
  fs::remove(prefs);
  std::vector<nlohmann::json> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u) << out.str();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[i].dump());
    EXPECT_EQ(lines[i]["level"], i);
    EXPECT_EQ(lines[i]["won"], true);
    EXPECT_GE(lines[i]["items"].get<int>(), 8) << "a straight run collects the centre lines";
    EXPECT_LT(lines[i]["frames"].get<int>(), 60 * 75) << "a level ends within about a minute of play";
  }
}
