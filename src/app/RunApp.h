#pragma once
#include <iosfwd>

#include "app/Options.h"

/// Runs the game as the options ask (headless or in a window) and returns the process exit
/// code: 0 success, 1 broken data or preference file (one line on `err`). `out` is kept for
/// machine-readable output; nothing else is printed on it. Tests call this in-process.
int RunApp(const Options& options, std::ostream& out, std::ostream& err);

/// Parses the command line and runs: usage on `out` and 0 for --help, one line on `err` and
/// 2 for a wrong flag or value, else `RunApp`'s code. `main` is a thin wrapper around this.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
