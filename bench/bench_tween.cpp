// Cost of one tween-service step with many running tweens, the load of a busy level
// (spinning pickups, counters, camera offsets).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/tween/TweenService.h"

static void BM_StepFloatTweens(benchmark::State& state) {
  World world;
  TweenService& tweens = world.Tweens();
  // Both lambdas of each tween keep a reference to an element, so the vector gets its full size
  // here and must not grow afterwards: a reallocation would leave them dangling.
  std::vector<float> values(static_cast<std::size_t>(state.range(0)), 0.0f);
  for (auto& v : values)
    tweens.To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.5f)->SetLoops(-1, LoopType::Yoyo);
  for (auto _ : state) {
    tweens.Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
  }
  // An item is one tween advanced by one step, so the rates for 100 and 1000 tweens compare
  // directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepFloatTweens)->Arg(100)->Arg(1000);

static void BM_StepRotatingSequences(benchmark::State& state) {
  World world;
  TweenService& tweens = world.Tweens();
  for (int i = 0; i < state.range(0); ++i) {
    SceneNode& n = world.CreateNode("spinner");
    auto seq = tweens.Sequence();
    // The endless loop is set on the sequence, which keeps it running however many iterations are
    // measured; one turn takes 120 steps.
    seq->Append(tweens.RotateBy(n, Vec3(0, 360, 0), 2.0f)->SetEase(Ease::Linear)).SetLoops(-1);
  }
  for (auto _ : state) tweens.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepRotatingSequences)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
