// Scene loading costs for a generated 5,000-node scene (500 groups of a root and 9 children,
// every node with a component of four values, every group's root with two references): the
// synchronous load (read, parse, check, build, created hooks) should stay under 50 ms in a
// release build, and the same load spread over frames by the asynchronous path. The parsed
// document is freed in the frame after a load, so the synchronous figure leaves it out and the
// asynchronous one counts that frame too. The files are written to a temporary data directory
// ($ROLLRUN_BENCH_DIR when set).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Behaviour.h"
#include "core/Scene.h"
#include "core/World.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"

namespace fs = std::filesystem;

namespace {

class BenchMover : public Behaviour {
 public:
  static void Describe(TypeBuilder<BenchMover>& b) {
    b.Field("speed", &BenchMover::speed)
        .Field("count", &BenchMover::count)
        .Field("label", &BenchMover::label)
        .Field("offset", &BenchMover::offset)
        .Field("target", &BenchMover::target)
        .Field("partner", &BenchMover::partner);
  }
  float speed = 0;
  int count = 0;
  std::string label;
  Vec3 offset{0.0f};
  Ref<SceneNode> target;
  Ref<BenchMover> partner;
};

constexpr int kGroups = 500;
constexpr int kChildren = 9;  // 500 × (1 + 9) = 5,000 nodes

class BenchData {
 public:
  BenchData() {
    const char* dir = std::getenv("ROLLRUN_BENCH_DIR");
    dir_ = (dir && *dir ? fs::path(dir) : fs::temp_directory_path()) /
           ("rollrun_bench_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "scenes.json") << R"({"scenes": ["scenes/big.json"]})";
    nlohmann::json nodes = nlohmann::json::array();
    auto mover = [](int i) {
      return nlohmann::json{{"type", "BenchMover"},
                            {"speed", 1.5 + i},
                            {"count", i},
                            {"label", "n" + std::to_string(i)},
                            {"offset", {i * 0.1, 0, 1}}};
    };
    for (int g = 0; g < kGroups; ++g) {
      const std::string name = "G" + std::to_string(g);
      nlohmann::json children = nlohmann::json::array();
      for (int c = 0; c < kChildren; ++c)
        children.push_back({{"name", "C" + std::to_string(c)},
                            {"position", {c, 0, g}},
                            {"components", {mover(c)}}});
      auto root = mover(g);
      root["target"] = {{"ref", name + "/C3"}};
      root["partner"] = {{"ref", "G" + std::to_string((g + 1) % kGroups) + "#BenchMover"}};
      nodes.push_back({{"name", name},
                       {"tag", "Group"},
                       {"rotation", {0, g % 360, 0}},
                       {"components", {root}},
                       {"children", children}});
    }
    std::ofstream(dir_ / "scenes" / "big.json") << nlohmann::json{{"nodes", nodes}}.dump(1);
  }
  ~BenchData() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

const BenchData& Data() {
  static const BenchData data;
  return data;
}

std::unique_ptr<World> MakeWorld() {
  auto w = std::make_unique<World>();
  w->Types().Register<BenchMover>("BenchMover");
  w->GetServices().Log().SetEcho(false);
  if (!w->Scenes().LoadPackagedList(Data().Dir()).empty()) std::abort();
  return w;
}

// LoadSceneNow of the 5,000-node scene: one call, everything included but world teardown.
void BM_LoadSceneNow5000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = MakeWorld();
    state.ResumeTiming();
    auto r = world->Scenes().LoadSceneNow(0);
    if (!r || r->Roots().size() != kGroups) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.value);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = kGroups * (1 + kChildren);
}
BENCHMARK(BM_LoadSceneNow5000)->Unit(benchmark::kMillisecond);

// The same scene loaded asynchronously: total time of the frames until the operation is done plus
// the frame after it (each frame also runs the world's other phases, which are empty here), and
// the longest of those frames.
void BM_LoadSceneAsync5000(benchmark::State& state) {
  int frames = 0;
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = MakeWorld();
    state.ResumeTiming();
    auto op = world->Scenes().LoadSceneAsync(0);
    frames = 0;
    bool extra = true;
    while (!op->IsDone() || std::exchange(extra, false)) {
      const auto t0 = std::chrono::steady_clock::now();
      world->Step(1.0f / 60.0f);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      ++frames;
    }
    if (!op->Succeeded()) state.SkipWithError(op->Error().c_str());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_LoadSceneAsync5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
