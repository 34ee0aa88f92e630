// Headless autoplay of the packaged game, fixed 1/60 s frames, from the first touch:
// - BM_Autoplay60Seconds: 60 s of game time from level 1, the levels one after the other
//   (runs, finales, win screens, loads);
// - BM_AutoplayLongestLevel: the longest packaged level (the last one, about 60 s with a
//   hundred items carried and three cuts) from its first touch to its end.
// Reports game seconds simulated per wall-clock second ("speedup") and per second of this
// thread's CPU time ("speedup_cpu"); the preference store is a real file, so the wall figure
// includes the durable saves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sstream>

#include <unistd.h>

#include "app/App.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "core/World.h"
#include "core/services/PrefStore.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/LevelReport.h"

namespace {
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// Game seconds simulated and the wall and CPU seconds it took, summed over the iterations.
struct Tally {
  double simulated = 0, wall = 0, cpu = 0;
  std::uint64_t levelEnds = 0;

  void Report(benchmark::State& state) const {
    const auto n = static_cast<double>(state.iterations());
    state.counters["game_s"] = simulated / n;
    state.counters["speedup"] = wall > 0 ? simulated / wall : 0;
    state.counters["speedup_cpu"] = cpu > 0 ? simulated / cpu : 0;
    state.counters["level_ends"] = static_cast<double>(levelEnds) / n;
  }
};

/// One headless autoplay run on the packaged data with the preference file `prefs` (made
/// beforehand or not): `frames` frames, or until `levels` levels have ended. The lines the level
/// report wrote go to `report`. False (with the benchmark skipped) when the app does not start.
bool PlayOnce(benchmark::State& state, const std::filesystem::path& prefs,
              std::optional<std::uint64_t> frames, std::optional<std::uint64_t> levels, Tally& tally,
              std::string& report) {
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.dataDir = ROLLRUN_DATA_DIR;
  o.prefsPath = prefs.string();
  std::ostringstream out, err;
  App app(o, err);
  if (app.Start() != 0) {
    state.SkipWithError(err.str().c_str());
    return false;
  }
  LevelReport levelReport(app.GetWorld(), out, true, levels, [&app] { app.RequestQuit(); });
  AutoplayBot bot(app.GetWorld());
  levelReport.Attach();
  bot.Attach();
  const double c0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const std::uint64_t ran = HeadlessRunner::Run(app, frames);
  tally.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  tally.cpu += CpuSeconds() - c0;
  tally.simulated += static_cast<double>(ran) * HeadlessRunner::kFrameSeconds;
  tally.levelEnds += levelReport.LevelEnds();
  state.PauseTiming();
  report = out.str();
  app.Shutdown();
  state.ResumeTiming();
  return true;
}

std::filesystem::path PrefsFile(const char* name) {
  return std::filesystem::temp_directory_path() /
         (std::string("rollrun-bench-") + name + "-" + std::to_string(::getpid()) + ".db");
}

void BM_Autoplay60Seconds(benchmark::State& state) {
  const auto prefs = PrefsFile("autoplay");
  Tally tally;
  std::string report;
  for (auto _ : state) {
    std::filesystem::remove(prefs);
    if (!PlayOnce(state, prefs, 60 * 60, std::nullopt, tally, report)) return;
  }
  std::filesystem::remove(prefs);
  tally.Report(state);
}
BENCHMARK(BM_Autoplay60Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);

// Level numbers in the save count from 0; the packaged list has twelve levels.
constexpr int kLongestLevel = 11;

void BM_AutoplayLongestLevel(benchmark::State& state) {
  const auto prefs = PrefsFile("longest");
  Tally tally;
  std::string report;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(prefs);
    {
      PrefStore store(prefs.string(), PrefStore::WriteMode::Inline);
      store.SetString("Data", R"({"Game":{"Level":{"Value":)" + std::to_string(kLongestLevel) + "}}}");
    }
    state.ResumeTiming();
    if (!PlayOnce(state, prefs, std::nullopt, 1, tally, report)) return;
    if (report.find(R"("level":)" + std::to_string(kLongestLevel) + ",") == std::string::npos) {
      state.SkipWithError(("the run did not play the longest level: " + report).c_str());
      return;
    }
  }
  std::filesystem::remove(prefs);
  tally.Report(state);
}
BENCHMARK(BM_AutoplayLongestLevel)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
