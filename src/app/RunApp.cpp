#include "app/RunApp.h"

#include <ostream>

#include "app/App.h"
#include "app/AutoplayBot.h"
#include "app/LevelReport.h"
#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/WindowRunner.h"

namespace {

// Options the command line accepts ahead of their implementation: say so rather than
// pretend they worked.
void NoteUnavailable(const Options& o, std::ostream& err) {
  if (!o.screenshotFile.empty()) err << "rollrun: --screenshot is not available yet; ignored\n";
}

}  // namespace

int RunApp(const Options& options, std::ostream& out, std::ostream& err) {
  NoteUnavailable(options, err);
  App app(options, err);
  int code = app.Start();
  if (code != 0) return code;
  LevelReport report(app.GetWorld(), out, options.report, options.levels, [&app] { app.RequestQuit(); });
  AutoplayBot bot(app.GetWorld());
  if (!report.Attach() && (options.report || options.levels))
    err << "rollrun: the main scene has no game controller; no level report\n";
  if (options.autoplay && !bot.Attach())
    err << "rollrun: the main scene has no game controller; autoplay is off\n";
  if (options.headless) {
    HeadlessRunner::Run(app, options.frames);
  } else {
    code = WindowRunner::Run(app, options.frames, err);
  }
  const int shutdown = app.Shutdown();
  return code != 0 ? code : shutdown;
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
