#pragma once
#include <string>

#include "app/Options.h"

/// What the command line asked for.
struct CommandLineResult {
  enum class Kind {
    Run,    ///< run the game with `options`
    Help,   ///< print `text` (usage) on stdout and exit 0
    Error,  ///< print `text` (one line, no newline) on stderr and exit 2
  };
  Kind kind = Kind::Run;
  Options options;
  std::string text;
};

/// Parses `rollrun [--headless] [--frames N] [--prefs PATH] [--data DIR] [--seed N] [--levels N]
/// [--report] [--autoplay] [--screenshot FILE --at SECONDS] [--font PATH] [--record FILE]
/// [--replay FILE] [--bench-frames N] [--haptics-log] [--check-display] [--size WxH] [--qa] [--help]`. Never throws and never
/// prints; a wrong flag or value gives Kind::Error with one line like
/// "rollrun: --frames: 'abc' is not a non-negative integer".
CommandLineResult ParseCommandLine(int argc, const char* const* argv);

/// The usage text printed by --help.
std::string UsageText();
