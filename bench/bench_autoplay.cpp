// Headless autoplay of the packaged game for 60 s of game time: the bot plays the levels one
// after the other from the first touch (runs, finales, win screens, loads), fixed 1/60 s frames.
// Reports game seconds simulated per wall-clock second ("speedup") and per second of this
// thread's CPU time ("speedup_cpu"); the preference store is a real file, so the wall figure
// includes the durable saves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "app/App.h"
#include "app/AutoplayBot.h"
#include "app/HeadlessRunner.h"
#include "app/LevelReport.h"
#include "app/Options.h"
#include "core/World.h"

namespace {
void BM_Autoplay60Seconds(benchmark::State& state) {
  const auto prefs = std::filesystem::temp_directory_path() /
                     ("rollrun-bench-autoplay-" + std::to_string(::getpid()) + ".db");
  double simulated = 0, wall = 0, cpu = 0;
  std::uint64_t levelEnds = 0;
  for (auto _ : state) {
    std::filesystem::remove(prefs);
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = ROLLRUN_DATA_DIR;
    o.prefsPath = prefs.string();
    std::ostringstream out, err;
    App app(o, err);
    if (app.Start() != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    LevelReport report(app.GetWorld(), out, false, std::nullopt, {});
    AutoplayBot bot(app.GetWorld());
    report.Attach();
    bot.Attach();
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    const auto t0 = std::chrono::steady_clock::now();
    const std::uint64_t frames = HeadlessRunner::Run(app, 60 * 60);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    cpu += static_cast<double>(c1.tv_sec - c0.tv_sec) + 1e-9 * static_cast<double>(c1.tv_nsec - c0.tv_nsec);
    simulated += static_cast<double>(frames) * HeadlessRunner::kFrameSeconds;
    levelEnds += report.LevelEnds();
    app.Shutdown();
  }
  std::filesystem::remove(prefs);
  state.counters["game_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["speedup"] = wall > 0 ? simulated / wall : 0;
  state.counters["speedup_cpu"] = cpu > 0 ? simulated / cpu : 0;
  state.counters["level_ends"] = static_cast<double>(levelEnds) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Autoplay60Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
