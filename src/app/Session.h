#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/Options.h"

class App;
class AutoplayBot;
class HapticsLog;
class InputRecorder;
class InputReplay;
class LevelReport;

/// One run of the game with everything that watches or drives it besides the platform: the app
/// (world, preference store, main scene), the level report, the autoplay bot, the haptics log,
/// and the replay that feeds the pointer or the recording that keeps it. The desktop program
/// and the browser build both run their game through one; their runners (the headless loop,
/// the SDL window, the page's animation frames) step its app between `Start` and `Finish`.
/// A platform without a feature leaves its option unset (the browser clears --record).
class Session {
 public:
  /// `out` receives the report lines, `err` the one-line errors; both must outlive the session.
  Session(Options options, std::ostream& out, std::ostream& err);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Reads the replay file (its seed becomes the run's), starts the app and attaches the
  /// report, the bot, the haptics log, the recorder (after the bot: its taps are part of the
  /// frame's reports by the time the recorder reads them) and the replay. 0, or the app's code
  /// (1) after one line on `err`; the session is then of no further use.
  int Start();

  /// The run's app; valid after a successful `Start`.
  App& GetApp() { return *app_; }
  /// The options the run was started with (with a replay's seed in them).
  const Options& GetOptions() const { return options_; }
  /// Whether a replay feeds the pointer (the platform's own pointer must then stay out).
  bool Replaying() const { return replay_ != nullptr; }
  /// While replaying, the recorded length of each frame by its number; empty otherwise.
  const std::function<float(std::uint64_t)>& FrameSeconds() const { return frameSeconds_; }

  /// Ends the run once its runner returned `code`: closes the recording, shuts the app down
  /// (OnApplicationQuit, preferences flushed). Returns the exit code of the run: the runner's
  /// when nonzero, else 1 after a failed recording or level load, else the app's shutdown code.
  int Finish(int code);

 private:
  Options options_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<App> app_;
  // Below the app: they hold its world and are removed before it.
  std::unique_ptr<LevelReport> report_;
  std::unique_ptr<AutoplayBot> bot_;
  std::unique_ptr<HapticsLog> haptics_;
  std::unique_ptr<InputRecorder> recorder_;
  std::unique_ptr<InputReplay> replay_;
  std::function<float(std::uint64_t)> frameSeconds_;
};
