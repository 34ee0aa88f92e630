// One frame (fixed physics step and every behaviour) of a running level crowded with gameplay
// objects, built from the packaged level and templates: the roller carries 150 items while 150
// more lie on the track, with 30 bins and 10 widening pickups standing beside its line, 60 coins
// spinning beside it and a bonus zone of 50 segments ahead. Target:
// under 1 ms median on one core in a release build. Later gameplay adds its objects to the
// table below so the figure keeps covering the whole level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TemplateRef.h"
#include "core/physics/PhysicsWorld.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"
#include "game/flow/LevelController.h"
#include "game/run/RollerController.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct Spawn {
  const char* templatePath;
  int count;
  /// Place of the i-th one.
  Vec3 (*at)(int i);
};

// The carried items lie in the roller's path first; the rest stand beside it, where the run
// does not reach them, so every measured frame sees the same crowd: lying items just outside the
// roller's reach, bins further out near the track's edges, the pickups past the lying items.
const Spawn kSpawns[] = {
    {"templates/item_tomato.json", 150, [](int i) { return Vec3(-1.0f + 0.1f * (i % 20), 0.3f, 2.0f + 0.08f * i); }},
    {"templates/item_cheese.json", 150, [](int i) { return Vec3(i % 2 ? 2.3f : -2.3f, 0.3f, 3.0f + 0.4f * i); }},
    {"templates/bin.json", 30, [](int i) { return Vec3(i % 2 ? 3.3f : -3.3f, 0.0f, 5.0f + 2.0f * i); }},
    {"templates/widening_pickup.json", 10, [](int i) { return Vec3(i % 2 ? 2.1f : -2.1f, 0.6f, 66.0f + 1.2f * i); }},
    {"templates/coin.json", 60, [](int i) { return Vec3(i % 2 ? 1.9f : -1.9f, 0.7f, 2.0f + 0.5f * i); }},
    {"templates/bonus_zone_50.json", 1, [](int) { return Vec3(0.0f, 0.0f, 24.0f); }},
};

void BM_RunFrame(benchmark::State& state) {
  World world;
  RegisterGameTypes(world.Types());
  world.GetServices().Log().SetEcho(false);
  SceneManager& scenes = world.Scenes();
  scenes.SetDataDir(ROLLRUN_DATA_DIR);
  LoadResult<Scene> level = scenes.LoadSceneFileNow("scenes/level1.json");
  if (!level) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  // Only the crowd below: the packaged level's own objects go.
  for (const char* name : {"Items", "Coins", "Bin0", "WideningPickup0", "BonusZone"})
    if (SceneNode* n = level->FindRoot(name)) world.DestroyImmediate(*n);
  std::size_t spawned = 0;
  for (const Spawn& s : kSpawns) {
    for (int i = 0; i < s.count; ++i) {
      LoadResult<SceneNode> n = scenes.Instantiate(TemplateRef{s.templatePath}, *level, s.at(i), math::Identity());
      if (!n) {
        state.SkipWithError(n.error.c_str());
        return;
      }
      ++spawned;
    }
  }
  world.Step(kFrame);  // first frames
  LevelController& lc = *LevelController::Instance;
  lc.trackBoundsZ = 16;  // the player stops short of the bonus zone and stays, still running
  lc.LevelStart();
  for (int i = 0; i < 240; ++i) world.Step(kFrame);  // collect the items in the path
  const RollerController* roller = nullptr;
  for (auto& root : level->Roots())
    if (auto* r = root->GetComponentInChildren<RollerController>()) roller = r;

  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    world.Step(kFrame);
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(us.size() / 2), us.end());
  state.counters["median_us"] = us.empty() ? 0.0 : us[us.size() / 2];
  state.counters["spawned"] = static_cast<double>(spawned);
  state.counters["carried"] = roller ? static_cast<double>(roller->Items().size()) : 0.0;
  state.counters["colliders"] = static_cast<double>(world.Physics().Stats().bodies);
  state.counters["behaviours"] = static_cast<double>(world.BehaviourCount());
}
BENCHMARK(BM_RunFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
