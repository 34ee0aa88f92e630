// The packaged game as a player gets it: every scene of data/scenes.json loads cleanly, every
// level can be finished, and the bot wins all of them headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Sanitizers.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/scene/SceneManager.h"
#include "core/services/DebugLog.h"
#include "core/services/Services.h"
#include "e2e/ProcessRunner.h"
#include "game/GameTypes.h"
#include "game/flow/LevelController.h"
#include "game/run/BonusZoneHandler.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMinLevels = 12;

/// Loads one packaged scene into a fresh world; the debug log's warnings and errors come back.
std::vector<std::string> LoadAndCollectProblems(int index, World& world) {
  world.GetServices().Log().SetEcho(false);
  RegisterGameTypes(world.Types());
  SceneManager& scenes = world.Scenes();
  std::vector<std::string> problems;
  if (std::string err = scenes.LoadPackagedList(ROLLRUN_DATA_DIR); !err.empty()) return {err};
  if (auto r = scenes.LoadSceneNow(index); !r) problems.push_back(r.error);
  for (const auto& e : world.GetServices().Log().Entries())
    if (e.level != LogLevel::Info) problems.push_back(e.message);
  return problems;
}

}  // namespace

TEST(PackagedContentTest, EverySceneLoadsWithoutAWarningAndEveryLevelHasAReachableBonusZone) {
  int count = 0;
  {
    World probe;
    probe.GetServices().Log().SetEcho(false);
    ASSERT_EQ(probe.Scenes().LoadPackagedList(ROLLRUN_DATA_DIR), "");
    count = probe.Scenes().PackagedCount();
  }
  ASSERT_GE(count - 1, kMinLevels) << "packaged levels";
  for (int i = 0; i < count; ++i) {
    World world;
    const auto problems = LoadAndCollectProblems(i, world);
    EXPECT_TRUE(problems.empty()) << "scene " << i << ": " << problems.front();
    if (i == 0) continue;
    Scene* scene = world.Scenes().GetLoadedAt(0);
    ASSERT_NE(scene, nullptr);
    LevelController* level = nullptr;
    float bonusZ = 1e9f;
    for (auto& root : scene->Roots()) {
      if (!level) level = root->GetComponentInChildren<LevelController>(true);
      std::vector<BonusZoneHandler*> bands;
      root->GetComponentsInChildren<BonusZoneHandler>(bands, true);
      for (auto* b : bands) bonusZ = std::min(bonusZ, b->Node().Position().z);
    }
    ASSERT_NE(level, nullptr) << "scene " << i << " has no level state";
    ASSERT_LT(bonusZ, 1e9f) << "scene " << i << " has no bonus zone";
    // The player is clamped to the track's bounds: the first band must lie inside them.
    EXPECT_LT(bonusZ, level->trackBoundsZ) << "scene " << i << ": bonus zone beyond the track's end";
  }
}

#if !ROLLRUN_ADDRESS_SANITIZER
// Played once, in the plain build: the sanitized build would only repeat it ten times slower.
TEST(PackagedContentTest, TheBotWinsEveryPackagedLevelHeadless) {
  char tmpl[] = "/tmp/rollrun_levels_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  auto r = e2e::RunProcess(ROLLRUN_BINARY,
                           {"--headless", "--autoplay", "--levels", std::to_string(kMinLevels), "--report",
                            "--prefs", (dir / "prefs.db").string(), "--data", ROLLRUN_DATA_DIR},
                           {}, std::chrono::seconds(600));
  fs::remove_all(dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int n = 0;
  int cutLevels = 0;
  while (std::getline(lines, line)) {
    auto j = nlohmann::json::parse(line);
    ++n;
    EXPECT_TRUE(j.value("won", false)) << "level " << n << ": " << line;
    EXPECT_GT(j.value("coins", 0), 0) << "level " << n << ": " << line;
    EXPECT_GT(j.value("bonus", 0), 0) << "level " << n << ": " << line;
    cutLevels += j.value("cuts", 0) > 0 ? 1 : 0;
  }
  EXPECT_EQ(n, kMinLevels) << r.out;
  // Blades stand beside the lanes: the roller's ends pass through them and are cut off.
  EXPECT_GT(cutLevels, 0) << r.out;
}
#endif
