// Cost on the frame of a save request that writes: the whole tree serialised and handed to the
// preference store (whose own writer thread does the disk work). Target: under 50 µs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveDocument.h"
#include "game/persistence/SaveLoadSystem.h"

namespace {

// A tree as a long run leaves it, with a list of passed tutorials.
void Fill(SaveLoadData& d) {
  d.TutorialData.Passed.Value() = {0, 1, 2, 3, 4, 5, 6, 7};
}

void BM_SaveDocumentWrite(benchmark::State& state) {
  SaveLoadData d;
  Fill(d);
  std::string out;
  int i = 0;
  for (auto _ : state) {
    d.Game.Coins.SetValue(++i);  // no system registered: the value changes, nothing is saved
    SaveDocument::WriteTo(d, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SaveDocumentWrite);

// A coin collected with no cooldown running: the set rule, the write and the cooldown's start.
// `saveDelay` 0 makes every request write; range(0) = 1 uses a durable store on disk.
void BM_SaveRequestThatWrites(benchmark::State& state) {
  const bool onDisk = state.range(0) == 1;
  const auto path = std::filesystem::temp_directory_path() /
                    ("rollrun_bench_save_" + std::to_string(::getpid()) + ".prefs");
  {
    World world;
    if (onDisk) world.GetServices().SetPrefs(std::make_unique<PrefStore>(path.string()));
    world.CreateNode("SaveLoadSystem").AddComponent<SaveLoadSystem>().SetSaveDelay(0);
    Fill(SLS::Data());
    auto& coins = SLS::Data().Game.Coins;
    for (auto _ : state) coins.SetValue(coins.Value() + 1);
    world.GetServices().Prefs().Flush();  // after the timed loop
  }
  if (onDisk)
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}
BENCHMARK(BM_SaveRequestThatWrites)->Arg(0)->Arg(1)->ArgName("disk");

}  // namespace

BENCHMARK_MAIN();
