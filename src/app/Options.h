#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  /// With `autoplay`: looks ("Roller", "Character" or "Trail" and an index in that row) the bot
  /// presses in the shop before the first run. Empty: the bot never opens the shop.
  std::vector<std::pair<std::string, int>> shopPicks;
  /// For in-process runs (tests): extra scene-data types registered after the game's own.
  std::function<void(class TypeRegistry&)> extraTypes;

  /// Write a PNG of the first frame at or after `screenshotAt` game seconds, then quit. The
  /// run steps fixed 1/60 s frames; with `headless` it draws through SDL's offscreen driver.
  std::string screenshotFile;
  std::optional<double> screenshotAt;
  /// UI font file; empty means the packaged DejaVu Sans.
  std::string fontPath;
  /// Write every primary-pointer report with its frame number to this file (ReplayFile format).
  std::string recordFile;
  /// Feed the pointer reports of a recorded file instead of the mouse, then quit at its end.
  std::string replayFile;
  /// Draw this many frames as fast as possible (fixed 1/60 s steps; with `headless` through
  /// SDL's offscreen driver), then print the median and 99th-percentile frame times, the
  /// triangles drawn per frame and the start-up time as one JSON line on stdout.
  std::optional<std::uint64_t> benchFrames;
  /// Print every haptic request on stderr as it is made.
  bool hapticsLog = false;
  /// Only check whether a window can be opened: exit 0 if so, else print why on stdout and
  /// exit 3. For scripts (make play) that fall back to a headless run.
  bool checkDisplay = false;
  /// Screen of the run in pixels (--size WxH): the window's size, or the screen a headless run
  /// lays out its cameras and overlay for and reads the pointer in. Unset: a 450 × 800 window,
  /// and headless runs keep the 720 × 1280 design resolution.
  struct ScreenSize {
    int width = 0;
    int height = 0;
  };
  std::optional<ScreenSize> size;
  /// Shows the QA console's button (for testers; players never see it).
  bool qa = false;
};
