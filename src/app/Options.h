#pragma once
#include <cstdint>
#include <functional>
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

  /// Quit after this many level ends.
  std::optional<std::uint64_t> levels;
  /// One JSON line per level end on stdout, and nothing else there.
  bool report = false;
  /// A bot plays: taps to start each level and goes on after each level end.
  bool autoplay = false;
  /// For in-process runs (tests): extra scene-data types registered after the game's own.
  std::function<void(class TypeRegistry&)> extraTypes;

  // Accepted on the command line, not implemented yet (the app says so on stderr).
  std::string screenshotFile;
  std::optional<double> screenshotAt;
};
