/*
 * Assembles a run around one App and takes it apart again. Start works in dependency order: the
 * replay's seed has to be in the options before the App is built from them, and the observers need
 * the world of a started app. Finish settles the recording first, then shuts the app down and
 * picks the exit code.
 */
#include "app/Session.h"

#include <ostream>
#include <string>
#include <utility>

#include "app/App.h"
#include "app/HapticsLog.h"
#include "app/InputRecorder.h"
#include "app/InputReplay.h"
#include "app/ReplayFile.h"
#include "core/World.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/LevelReport.h"

Session::Session(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

Session::~Session() = default;

int Session::Start() {
  std::optional<ReplayFile> replayFile;
  if (!options_.replayFile.empty()) {
    std::string error;
    replayFile = ReplayFile::Read(options_.replayFile, error);
    if (!replayFile) {
      err_ << "rollrun: " << error << '\n';
      return 1;
    }
    // The recorded run's random numbers, or the replay cannot follow it.
    options_.seed = replayFile->seed;
  }

  app_ = std::make_unique<App>(options_, err_);
  if (const int code = app_->Start(); code != 0) return code;
  World& world = app_->GetWorld();
  App& app = *app_;

  report_ = std::make_unique<LevelReport>(world, out_, options_.report, options_.levels, [&app] { app.RequestQuit(); });
  // Attach is the left operand, so it runs even when no report was asked for; the options only
  // decide whether a failure is worth a message.
  if (!report_->Attach() && (options_.report || options_.levels))
    err_ << "rollrun: the main scene has no game controller; no level report\n";
  bot_ = std::make_unique<AutoplayBot>(world);
  bot_->SetShopPicks(options_.shopPicks);
  // Here the option comes first, so the bot is attached only for autoplay.
  if (options_.autoplay && !bot_->Attach())
    err_ << "rollrun: the main scene has no game controller; autoplay is off\n";
  if (options_.hapticsLog) {
    haptics_ = std::make_unique<HapticsLog>(world, err_);
    haptics_->Attach();
  }

  if (!options_.recordFile.empty()) {
    std::string error;
    recorder_ = std::make_unique<InputRecorder>(world, options_.recordFile);
    // Without a chosen seed the world's default is written, so the header always names one.
    if (!recorder_->Open(options_.seed.value_or(WorldConfig{}.seed), options_.autoplay, error)) {
      err_ << "rollrun: " << error << '\n';
      return 1;
    }
    recorder_->Attach();
  }
  if (replayFile) {
    replay_ = std::make_unique<InputReplay>(world, std::move(*replayFile), [&app] { app.RequestQuit(); });
    replay_->Attach();
    // Refers to the object `replay_` owns, so `frameSeconds_` is usable only while that object
    // lives.
    InputReplay& replay = *replay_;
    frameSeconds_ = [&replay](std::uint64_t frame) { return replay.FrameSeconds(frame); };
  }
  return 0;
}

int Session::Finish(int code) {
  if (recorder_) {
    std::string error;
    if (!recorder_->Finish(error)) {
      err_ << "rollrun: " << error << '\n';
      if (code == 0) code = 1;
    }
  }
  // Runs even after a failed recording; its own code counts only if nothing failed earlier.
  const int shutdown = app_->Shutdown();
  if (code == 0 && app_->LevelLoadFailed()) code = 1;
  return code != 0 ? code : shutdown;
}
