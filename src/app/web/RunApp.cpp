#include "app/RunApp.h"

#include <memory>
#include <ostream>

#include "app/CommandLine.h"

#include "app/web/WebSession.h"

// The browser build's run: headless (under node) like the native program, otherwise on the page,
// where the session outlives main.
int RunApp(const Options& given, std::ostream& out, std::ostream& err) {
  Options options = given;
  std::optional<ReplayFile> replay;
  if (!options.replayFile.empty()) {
    std::string error;
    replay = ReplayFile::Read(options.replayFile, error);
    if (!replay) {
      err << error << '\n';
      return 1;
    }
    options.seed = replay->seed;  // the recorded run's random numbers, or the replay cannot follow it
  }
  if (!options.recordFile.empty()) err << "rollrun: --record is not available in the browser; ignored\n";
  auto session = std::make_unique<WebSession>(options, std::move(replay), out, err);
  if (const int code = session->Start(); code != 0) return code;
  if (options.headless) return session->RunHeadless();
  return WebSession::RunOnPage(std::move(session), err);
}

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLineResult parsed = ParseCommandLine(argc, argv);
  switch (parsed.kind) {
    case CommandLineResult::Kind::Help:
      out << parsed.text;
      if (!parsed.text.empty() && parsed.text.back() != '\n') out << '\n';
      out.flush();
      return 0;
    case CommandLineResult::Kind::Error:
      err << parsed.text << '\n';
      err.flush();
      return 2;
    case CommandLineResult::Kind::Run:
      break;
  }
  return RunApp(parsed.options, out, err);
}
