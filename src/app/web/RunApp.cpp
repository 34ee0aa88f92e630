#include "app/RunApp.h"

#include <exception>
#include <memory>
#include <optional>
#include <ostream>

#include "app/PrefsLocation.h"
#include "app/web/WebPrefsSync.h"
#include "app/web/WebSession.h"

// The browser build's run: headless (under node) like the native program, otherwise on the page,
// where the session outlives main.
int RunApp(const Options& given, std::ostream& out, std::ostream& err) {
  Options options = given;
  if (!options.recordFile.empty()) {
    err << "rollrun: --record is not available in the browser; ignored\n";
    options.recordFile.clear();
  }
  // On the page a save that cannot be read would stop the game before it starts: it is kept
  // aside instead (a headless run reports it, as the desktop program does).
  if (!options.headless && PrefsLocation::UsesPlayersProgress(options)) {
    std::string error;
    WebPrefsSync::KeepAsideUnreadable(PrefsLocation::Resolve(options.prefsPath, error), err);
  }
  try {
    auto session = std::make_unique<WebSession>(options, out, err);
    if (const int code = session->Start(); code != 0) return code;
    if (options.headless) return session->RunHeadless();
    return WebSession::RunOnPage(std::move(session), err);
  } catch (const std::exception& e) {
    // Uncaught, it would leave the page at "Loading…" with nothing said.
    WebSession::ReportStopped(err, e);
    return 1;
  }
}
