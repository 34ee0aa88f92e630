#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>

class App;

/// Drives an app in a resizable portrait SDL window on real time: the mouse acts as the
/// finger, the frame rate follows the world clock's cap, SDL quit and app lifecycle events
/// reach the services. Draws a plain clear colour until a renderer is attached.
class WindowRunner {
 public:
  /// Initial window size in screen pixels (portrait, the design resolution's aspect).
  static constexpr int kWidth = 405;
  static constexpr int kHeight = 720;

  /// Opens the window and runs until SDL quits, the app is asked to quit or `frames` frames
  /// have run. Returns 0, or 1 after printing one line on `err` when no window can be opened.
  static int Run(App& app, std::optional<std::uint64_t> frames, std::ostream& err);
};
