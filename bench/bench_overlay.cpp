// Costs of the screen overlay: routing one press through the packaged main scene's overlay
// (hit test over every UI node, topmost first) with the win screen open, one frame of that
// scene while the win screen reveals its reward, and rasterising the whole sprite set (done once
// at start-up by the renderer).
#include <benchmark/benchmark.h>

#include <string>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/ui/SpriteSet.h"
#include "core/ui/UIEventSystem.h"
#include "game/GameTypes.h"
#include "game/ui/WinUI.h"

namespace {

// The packaged main scene with its win screen shown; nullptr (and the benchmark skipped) when
// the data cannot be loaded.
Scene* LoadMain(World& world, benchmark::State& state) {
  RegisterGameTypes(world.Types());
  world.GetServices().Log().SetEcho(false);
  if (const std::string e = world.Scenes().LoadPackagedList(ROLLRUN_DATA_DIR); !e.empty()) {
    state.SkipWithError(e.c_str());
    return nullptr;
  }
  auto scene = world.Scenes().LoadSceneNow(0);
  if (!scene) {
    state.SkipWithError(scene.error.c_str());
    return nullptr;
  }
  world.Step(1.0f / 60.0f);
  SceneNode* canvas = scene->FindRoot("Canvas");
  if (WinUI* win = canvas ? canvas->Find("WinScreen")->GetComponent<WinUI>() : nullptr) win->Show();
  return scene.value;
}

void BM_PressRoutingThroughTheMainOverlay(benchmark::State& state) {
  World world;
  if (!LoadMain(world, state)) return;
  UIEventSystem& ui = world.GetUI();
  int i = 0;
  for (auto _ : state) {
    const Vec2 p(static_cast<float>((i * 37) % 720), static_cast<float>((i * 91) % 1280));
    ++i;
    ui.PointerDown(p);
    ui.PointerUp(p);
  }
}
BENCHMARK(BM_PressRoutingThroughTheMainOverlay)->Unit(benchmark::kMicrosecond);

void BM_MainSceneFrameWithTheWinScreenOpen(benchmark::State& state) {
  World world;
  if (!LoadMain(world, state)) return;
  for (auto _ : state) world.Step(1.0f / 60.0f);
}
BENCHMARK(BM_MainSceneFrameWithTheWinScreenOpen)->Unit(benchmark::kMicrosecond);

void BM_RasteriseTheSpriteSet(benchmark::State& state) {
  SpriteSet set;
  std::string error;
  if (!set.Load(std::string(ROLLRUN_DATA_DIR) + "/sprites.json", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state)
    for (auto& [name, def] : set.All()) benchmark::DoNotOptimize(SpriteSet::Rasterize(def, def.size));
  state.counters["sprites"] = static_cast<double>(set.All().size());
}
BENCHMARK(BM_RasteriseTheSpriteSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
