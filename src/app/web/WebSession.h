#pragma once
#include <exception>
#include <iosfwd>
#include <memory>

#include "app/Options.h"
#include "app/Session.h"

class WebPage;

/// One run of the game in the browser build: the shared `Session` (app, level report, autoplay
/// bot, replay), run either headless (under node: a plain loop, like the native headless run)
/// or on the page (the browser calls each frame; the session then lives as long as the page).
class WebSession {
 public:
  /// With `options.replayFile`, the recorded run's pointer and frame times drive the game.
  WebSession(const Options& options, std::ostream& out, std::ostream& err);
  ~WebSession();
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  /// Starts the session (replay file, preference store, types, main scene, report, bot, replay).
  /// 0, or the error code after one line on `err`.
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

  std::ostream& err_;
  Session session_;
  std::unique_ptr<WebPage> page_;
};
