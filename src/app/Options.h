#pragma once
#include <cstdint>
#include <optional>
#include <string>

/// Everything the command line can ask of one program run. Filled by `ParseCommandLine`;
/// tests build it directly to run the app in-process.
struct Options {
  /// No window: fixed 1/60 s frames as fast as possible, SDL video never initialised.
  bool headless = false;
  /// Frames to run before quitting; unset means until the game asks to quit (or forever).
  std::optional<std::uint64_t> frames;
  /// Preference database file; empty means the platform's preference directory.
  std::string prefsPath;
  /// Data directory holding scenes.json; empty means look for the installed one.
  std::string dataDir;
  /// Seed of the world's random numbers; unset keeps the world's default.
  std::optional<std::uint64_t> seed;

  // Accepted on the command line, not implemented yet (the app says so on stderr).
  std::optional<std::uint64_t> levels;
  bool report = false;
  bool autoplay = false;
  std::string screenshotFile;
  std::optional<double> screenshotAt;
};
