#include "app/RunApp.h"

#include <SDL.h>

#include <chrono>
#include <optional>
#include <ostream>

#include "app/App.h"
#include "app/AutoplayBot.h"
#include "app/HapticsLog.h"
#include "app/HeadlessRunner.h"
#include "app/InputRecorder.h"
#include "app/InputReplay.h"
#include "app/LevelReport.h"
#include "app/OptionPaths.h"
#include "app/WindowRunner.h"
#include "core/World.h"

namespace {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int RunApp(const Options& given, std::ostream& out, std::ostream& err) {
  const std::int64_t startedAt = NowNs();
  if (given.checkDisplay) {
    const std::string problem = WindowRunner::DisplayProblem();
    if (problem.empty()) return 0;
    out << problem << '\n';
    return WindowRunner::kNoDisplay;
  }

  // A path that cannot work stops the run before its start-up, not minutes into it.
  if (std::string problem = OptionPaths::Check(given); !problem.empty()) {
    err << problem << '\n';
    return 1;
  }

  Options options = given;
  std::optional<ReplayFile> replayFile;
  if (!options.replayFile.empty()) {
    std::string error;
    replayFile = ReplayFile::Read(options.replayFile, error);
    if (!replayFile) {
      err << "rollrun: " << error << '\n';
      return 1;
    }
    // The recorded run's random numbers, or the replay cannot follow it.
    options.seed = replayFile->seed;
  }

  // A screenshot or frame-time figures need GL even without a window on show: SDL's offscreen
  // driver gives it one.
  const bool drawn = !options.headless || !options.screenshotFile.empty() || options.benchFrames.has_value();
  // A headless run turns SIGINT/SIGTERM into a quit from before its start-up on (SDL does the
  // same for a window run once it is up).
  std::optional<HeadlessRunner::Interrupts> interrupts;
  if (!drawn) interrupts.emplace();

  App app(options, err);
  int code = app.Start();
  if (code != 0) return code;
  World& world = app.GetWorld();
  LevelReport report(world, out, options.report, options.levels, [&app] { app.RequestQuit(); });
  AutoplayBot bot(world);
  bot.SetShopPicks(options.shopPicks);
  if (!report.Attach() && (options.report || options.levels))
    err << "rollrun: the main scene has no game controller; no level report\n";
  if (options.autoplay && !bot.Attach())
    err << "rollrun: the main scene has no game controller; autoplay is off\n";
  HapticsLog haptics(world, err);
  if (options.hapticsLog) haptics.Attach();

  // After the bot: its taps are part of the frame's reports by the time the recorder reads them.
  std::optional<InputRecorder> recorder;
  if (!options.recordFile.empty()) {
    std::string error;
    recorder.emplace(world, options.recordFile);
    if (!recorder->Open(options.seed.value_or(WorldConfig{}.seed), options.autoplay, error)) {
      err << "rollrun: " << error << '\n';
      return 1;
    }
    recorder->Attach();
  }
  std::optional<InputReplay> replay;
  std::function<float(std::uint64_t)> frameSeconds;
  if (replayFile) {
    replay.emplace(world, std::move(*replayFile), [&app] { app.RequestQuit(); });
    replay->Attach();
    frameSeconds = [&replay](std::uint64_t frame) { return replay->FrameSeconds(frame); };
  }

  if (!drawn) {
    HeadlessRunner::Run(app, options.frames, frameSeconds);
  } else {
    if (options.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    WindowRun run;
    run.frames = options.frames;
    run.frameSeconds = frameSeconds;
    run.pointerFromMouse = !replay;
    run.out = &out;
    run.startedAtNs = startedAt;
    code = WindowRunner::Run(app, run, err);
  }
  if (recorder) {
    std::string error;
    if (!recorder->Finish(error)) {
      err << "rollrun: " << error << '\n';
      if (code == 0) code = 1;
    }
  }
  const int shutdown = app.Shutdown();
  if (code == 0 && app.LevelLoadFailed()) code = 1;
  return code != 0 ? code : shutdown;
}
