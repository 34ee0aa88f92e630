// One frame of a world with many active behaviours, each with an empty Update and one running
// routine that waits a frame at a time.
#include <benchmark/benchmark.h>

#include "core/Behaviour.h"
#include "core/SceneNode.h"
#include "core/World.h"

namespace {
class Busy : public Behaviour {
 public:
  void OnFirstFrame() override { StartRoutine(Tick()); }
  void Update() override {}

 private:
  Routine Tick() {
    for (;;) co_await NextFrame{};
  }
};

void BM_FrameWithBehaviours(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) world.CreateNode("b").AddComponent<Busy>();
  world.Step(1.0f / 60.0f);  // first frames: the routines start
  for (auto _ : state) world.Step(1.0f / 60.0f);
  state.counters["behaviours"] = static_cast<double>(world.BehaviourCount());
  state.counters["routines"] = static_cast<double>(world.GetScheduler().RunningCount());
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroyNodes(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) world.Destroy(world.CreateNode("n").AddComponent<Busy>().Node());
    world.Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_CreateAndDestroyNodes)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
