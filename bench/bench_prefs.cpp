// Preference store costs: what a write costs the game thread, and how long a write takes to be
// durable on disk (the part that happens off the frame). The database lives in
// $ROLLRUN_BENCH_DIR when set, else in the system's temporary directory; use a directory on the
// device the game will write to for representative fsync times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/services/PrefStore.h"

namespace fs = std::filesystem;

namespace {

class TempDb {
 public:
  explicit TempDb(const char* tag) {
    const char* dir = std::getenv("ROLLRUN_BENCH_DIR");
    path_ = (dir && *dir ? fs::path(dir) : fs::temp_directory_path()) /
            ("rollrun_bench_" + std::string(tag) + "_" + std::to_string(::getpid()) + ".db");
    Remove();
  }
  ~TempDb() { Remove(); }
  std::string Path() const { return path_.string(); }

 private:
  void Remove() {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path_.string() + suffix, ec);
  }
  fs::path path_;
};

const std::string kText(300, 'd');  // about the size of the save document

// Caller-side cost of SetString of a 300-byte text under one key (the save document's pattern):
// update of the in-memory map plus the hand-over to the writer thread.
void BM_SetStringCallerSameKey(benchmark::State& state) {
  TempDb db("same");
  PrefStore store(db.Path());
  if (!store.Ok()) {
    state.SkipWithError(store.Error().c_str());
    return;
  }
  for (auto _ : state) store.SetString("Data", kText);
  store.Flush();  // after the timed loop
  state.counters["commits"] = static_cast<double>(store.Commits());
}
BENCHMARK(BM_SetStringCallerSameKey)->Unit(benchmark::kMicrosecond);

// Caller-side cost when every write is to a different key, so nothing can be merged and each
// one is queued. The queue is drained (untimed) every 64 writes to keep it bounded; the count
// of iterations is fixed because the untimed drains dominate the run time.
void BM_SetStringCallerDistinctKeys(benchmark::State& state) {
  TempDb db("distinct");
  PrefStore store(db.Path());
  if (!store.Ok()) {
    state.SkipWithError(store.Error().c_str());
    return;
  }
  std::string keys[64];
  for (int i = 0; i < 64; ++i) keys[i] = "Key" + std::to_string(i);
  int n = 0;
  for (auto _ : state) {
    store.SetString(keys[n], kText);
    if (++n == 64) {
      n = 0;
      state.PauseTiming();
      store.Flush();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SetStringCallerDistinctKeys)->Unit(benchmark::kMicrosecond)->Iterations(64 * 20);

// Time until one 300-byte write is durable: SetString then Flush (one committed transaction).
void BM_DurableWrite(benchmark::State& state) {
  TempDb db("durable");
  PrefStore store(db.Path());
  if (!store.Ok()) {
    state.SkipWithError(store.Error().c_str());
    return;
  }
  for (auto _ : state) {
    store.SetString("Data", kText);
    store.Flush();
  }
  if (store.FailedWrites() != 0) state.SkipWithError(store.LastWriteError().c_str());
}
BENCHMARK(BM_DurableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening an existing store with a handful of keys (start-up cost on the game thread).
void BM_OpenExisting(benchmark::State& state) {
  TempDb db("open");
  {
    PrefStore store(db.Path());
    store.SetString("Data", kText);
    store.SetInt("AH_GA_Level", 12);
  }
  for (auto _ : state) {
    PrefStore store(db.Path());
    benchmark::DoNotOptimize(store.GetInt("AH_GA_Level"));
  }
}
BENCHMARK(BM_OpenExisting)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
