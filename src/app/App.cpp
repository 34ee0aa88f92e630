#include "app/App.h"

#include <algorithm>
#include <ostream>

#include "app/DataLocation.h"
#include "app/PrefsLocation.h"
#include "core/World.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"
#include "game/flow/GameC.h"
#include "game/persistence/SaveLoadSystem.h"
#include "core/data/DataPath.h"

namespace {

WorldConfig ConfigFor(const Options& o) {
  WorldConfig config;
  if (o.seed) config.seed = *o.seed;
  return config;
}

}  // namespace

App::App(Options options, std::ostream& err)
    : options_(std::move(options)), err_(err), world_(std::make_unique<World>(ConfigFor(options_))) {}

App::~App() = default;

int App::Start() {
  Services& services = world_->GetServices();

  std::string error;
  std::string prefsPath;  // empty: in memory, for this run only
  if (PrefsLocation::UsesPlayersProgress(options_)) {
    prefsPath = PrefsLocation::Resolve(options_.prefsPath, error);
    if (prefsPath.empty()) {
      err_ << error << '\n';
      return 1;
    }
  }
  auto prefs = std::make_unique<PrefStore>(prefsPath);
  // A file that cannot be used does not keep the player from playing: progress is kept in
  // memory and the screen says so (SaveNotice); the terminal gets the whole line.
  if (!prefs->Ok()) err_ << "rollrun: warning: " << prefs->Error() << '\n';
  if (!prefs->KeptAside().empty())
    err_ << "rollrun: warning: " << prefsPath << ": not a usable preference file; kept as " << prefs->KeptAside()
         << ", a new one started\n";
  services.SetPrefs(std::move(prefs));

  RegisterGameTypes(world_->Types());
  world_->SetTesterTools(options_.qa);
  if (options_.extraTypes) options_.extraTypes(world_->Types());

  // A broken data file is reported once, as the run's one error line, not echoed again by
  // the debug log (which still records it). What objects logged while being created is
  // shown afterwards as the log would have shown it.
  DebugLog& log = services.Log();
  const bool echo = log.Echo();
  const std::size_t before = log.Entries().size();
  log.SetEcho(false);
  const int code = LoadMainScene(DataLocation::Resolve(options_.dataDir));
  log.SetEcho(echo);
  if (code == 0 && echo) {
    const auto& entries = log.Entries();
    for (std::size_t i = before; i < entries.size(); ++i) {
      const DebugLog::Entry& e = entries[i];
      if (e.level == LogLevel::Info) continue;
      std::string line = (e.level == LogLevel::Warning ? "warning: " : "error: ") + e.message;
      if (!e.context.empty()) line += " (" + e.context + ")";
      std::replace(line.begin(), line.end(), '\n', ' ');
      err_ << line << '\n';
    }
  }
  if (code == 0) {
    // A level that cannot be loaded ends the run: it would otherwise go on without a level
    // and end as if all went well. The scene manager has logged the one error line.
    const std::size_t failedBefore = world_->Scenes().FailedLoads();
    levelFailHook_ = world_->AddPhaseHook(FramePhase::SceneLoading, [this, failedBefore] {
      if (world_->Scenes().FailedLoads() > failedBefore) {
        levelLoadFailed_ = true;
        RequestQuit();
      }
    });
  }
  return code;
}

int App::LoadMainScene(const std::string& dataDir) {
  SceneManager& scenes = world_->Scenes();
  if (std::string error = scenes.LoadPackagedList(dataDir); !error.empty()) {
    err_ << "rollrun: " << error;
    // Without --data the folder was looked for; say where, and how to name it.
    if (options_.dataDir.empty())
      err_ << " (no data folder found in the current folder or next to the program: run from the "
              "repository or give --data DIR)";
    err_ << '\n';
    return 1;
  }
  LoadResult<Scene> main = scenes.LoadSceneNow(0);
  if (!main) {
    err_ << "rollrun: " << main.error << '\n';
    return 1;
  }
  // The game's controllers read and write progress through the save system from their first
  // frames on; without one the run could only crash or lose progress.
  if (GameC::Instance && !SaveLoadSystem::Instance) {
    err_ << "rollrun: " << DataPath::Join(dataDir, scenes.PackagedPath(0))
         << ": the main scene has a GameC but no SaveLoadSystem to keep progress\n";
    return 1;
  }
  return 0;
}

void App::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  world_->GetServices().OnApplicationPause.Invoke(paused);
}

int App::Shutdown() {
  Services& services = world_->GetServices();
  if (!quitRaised_) {
    quitRaised_ = true;
    services.OnApplicationQuit.Invoke();
  }
  PrefStore& prefs = services.Prefs();
  prefs.Flush();  // also one more try for what a full disk refused
  if (prefs.UnsavedKeys() > 0) {
    // The game saw its writes succeed; the exit code must not.
    err_ << "rollrun: " << prefs.LastWriteError() << '\n';
    return 1;
  }
  return 0;
}
