#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

class App;

/// How one window run steps and what it ends with.
struct WindowRun {
  /// Quit after this many frames (unset: until the game or the player quits).
  std::optional<std::uint64_t> frames;
  /// Length of each frame in game seconds (by frame number). Unset: the frames follow real
  /// time at the world clock's frame-rate cap.
  std::function<float(std::uint64_t frame)> frameSeconds;
  /// Whether the mouse and touches are the primary pointer (off while a replay feeds it).
  bool pointerFromMouse = true;
  /// Where the frame-time figures of --bench-frames go (nowhere when null).
  std::ostream* out = nullptr;
  /// When the program started, for the start-up time of --bench-frames (steady clock, ns).
  std::int64_t startedAtNs = 0;
  /// Size the window opens at, in screen units (0: WindowRunner::kWidth × kHeight).
  int width = 0;
  int height = 0;
  /// When set, receives the number of frames whose figures the run kept (only --bench-frames
  /// keeps any, so a long session does not grow).
  std::uint64_t* figuresKept = nullptr;
};

/// Drives an app in a resizable portrait SDL window with an OpenGL context: the main camera's
/// view and the UI on top, drawn in the frame's render phase. A window wider than the portrait
/// game shows all of it in a centred column with bars left and right (Letterbox). The left
/// mouse button (and a touch, which SDL reports the same way) is the finger, in the column's
/// pixels; the arrow keys tilt the camera; Escape or Q quits as closing the window does, with
/// the progress saved. SDL's quit and app lifecycle events reach the services; sound effects
/// play through SDL audio. The app's options add a screenshot at a game time (--screenshot)
/// and frame-time figures (--bench-frames).
class WindowRunner {
 public:
  /// Initial window size in screen pixels (portrait, the design resolution's aspect).
  static constexpr int kWidth = 450;
  static constexpr int kHeight = 800;
  /// Exit code when there is no display to open a window on.
  static constexpr int kNoDisplay = 3;
  /// Colour of the bars beside the portrait game in a wide window (the browser page's).
  static constexpr float kBars[3] = {16.0f / 255.0f, 24.0f / 255.0f, 32.0f / 255.0f};

  /// Opens the window and runs until SDL quits, the app is asked to quit or `frames` frames
  /// have run. Returns 0; 1 after one line on `err` when the window or GL context cannot be
  /// made, the font is missing or the screenshot cannot be written; kNoDisplay after one line
  /// on `err` when there is no display (SDL would fall back to a driver nobody asked for).
  static int Run(App& app, const WindowRun& run, std::ostream& err);
  static int Run(App& app, std::optional<std::uint64_t> frames, std::ostream& err);

  /// Empty when a window can be shown on a display; else why not, in a few words. Starts and
  /// stops SDL's video subsystem.
  static std::string DisplayProblem();
};
