#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/App.h"
#include "app/AutoplayBot.h"
#include "app/InputReplay.h"
#include "app/LevelReport.h"
#include "app/Options.h"
#include "app/ReplayFile.h"

class WebPage;

/// One run of the game in the browser build: the app with its level report and autoplay bot,
/// run either headless (under node: a plain loop, like the native headless run) or on the page
/// (the browser calls each frame; the session then lives as long as the page).
class WebSession {
 public:
  /// With `replay`, the recorded run's pointer and frame times drive the game (its seed must be
  /// in `options` already).
  WebSession(const Options& options, std::optional<ReplayFile> replay, std::ostream& out, std::ostream& err);
  ~WebSession();
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  /// Starts the app (preference store, types, main scene) and attaches the report, the bot and
  /// the replay.
  /// 0, or the app's error code after one line on `err`.
  int Start();
  /// Fixed 1/60 s frames until the run quits; returns the exit code after shutting down.
  int RunHeadless();
  /// Hands the session to the browser's animation frames and returns at once: 0, or 1 after one
  /// line on `err` when the page has no WebGL2. The session is destroyed when the run quits
  /// (the level limit, `--frames`); otherwise it lives until the page closes.
  static int RunOnPage(std::unique_ptr<WebSession> session, std::ostream& err);
  /// One line on `err` and on the page's failure screen for an exception that ended the run.
  static void ReportStopped(std::ostream& err, const std::exception& e);

 private:
  static int Frame(double time, void* session);  // EM_BOOL: go on
  void End();

  Options options_;
  std::ostream& err_;
  App app_;
  LevelReport report_;
  AutoplayBot bot_;
  std::optional<ReplayFile> replayFile_;
  std::optional<InputReplay> replay_;
  std::function<float(std::uint64_t)> frameSeconds_;  // set while replaying
  std::unique_ptr<WebPage> page_;
};
