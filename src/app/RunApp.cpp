#include "app/RunApp.h"

#include <SDL.h>

#include <chrono>
#include <optional>
#include <ostream>

#include "app/App.h"
#include "app/HeadlessRunner.h"
#include "app/OptionPaths.h"
#include "app/Session.h"
#include "app/WindowRunner.h"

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

  // A screenshot or frame-time figures need GL even without a window on show: SDL's offscreen
  // driver gives it one.
  const bool drawn = !given.headless || !given.screenshotFile.empty() || given.benchFrames.has_value();
  // A headless run turns SIGINT/SIGTERM into a quit from before its start-up on (SDL does the
  // same for a window run once it is up).
  std::optional<HeadlessRunner::Interrupts> interrupts;
  if (!drawn) interrupts.emplace();

  Session session(given, out, err);
  if (const int code = session.Start(); code != 0) return code;
  App& app = session.GetApp();
  const Options& options = session.GetOptions();

  int code = 0;
  if (!drawn) {
    HeadlessRunner::Run(app, options.frames, session.FrameSeconds());
  } else {
    if (options.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    WindowRun run;
    run.frames = options.frames;
    run.frameSeconds = session.FrameSeconds();
    run.pointerFromMouse = !session.Replaying();
    run.out = &out;
    run.startedAtNs = startedAt;
    code = WindowRunner::Run(app, run, err);
  }
  return session.Finish(code);
}
