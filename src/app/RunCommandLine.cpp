#include <ostream>

#include "app/CommandLine.h"
#include "app/RunApp.h"

// Shared by the desktop and the browser program: each has its own RunApp.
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
