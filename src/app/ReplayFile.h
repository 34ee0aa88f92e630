#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"

/// A recorded run's primary pointer, for `--record` and `--replay`. The file is plain text,
/// one item per line ('#' starts a comment line, blank lines are ignored):
///
///     rollrun-replay 1          format and version (first line)
///     seed 12345                the world's random seed of the run
///     autoplay 0                1 when the bot played (its presses are the reports below)
///     17 down 360 640           a pointer report of frame 17: pressed, at x y
///     18 up 360 640             a pointer report of frame 18: released, at x y
///     240 dt 0.0171            frame 240 lasted this many seconds (absent: 1/60 s)
///     end 5400                  the run's number of frames (last line)
///
/// Frames count from 1 (the world's frame count during the frame); reports of one frame keep
/// their order. Positions are canvas pixels of the 720 × 1280 design (origin bottom-left, y up),
/// at most half a canvas off its edges.
/// The replay scales them to its own screen (--size), and the swerve reads the finger's motion
/// as a share of the screen's width, so a replay played on a screen of the recorded shape
/// reproduces its run at another size too: exactly whenever each recorded position, scaled and
/// divided back, comes out as it was recorded (always at 720 × 1280, at sizes a power of two
/// apart, and for a finger recorded at 720 × 1280 in whole pixels); otherwise a position can
/// differ in its last bit, which the physics may turn into a slightly different run. A screen
/// of another shape lays out the overlay's buttons elsewhere.
struct ReplayFile {
  static constexpr const char* kMagic = "rollrun-replay";
  static constexpr int kVersion = 1;

  struct Report {
    std::uint64_t frame = 0;
    bool down = false;
    Vec2 position{0.0f};
  };
  struct FrameTime {
    std::uint64_t frame = 0;
    float seconds = 0.0f;
  };

  std::uint64_t seed = 0;
  bool autoplay = false;
  std::vector<Report> reports;      ///< in frame order
  std::vector<FrameTime> frameTimes;  ///< in frame order; frames not listed last 1/60 s
  std::uint64_t frames = 0;

  /// Reads a whole file. On any fault returns nullopt with `error` set to one line
  /// "<path>:<line>: <message>" (or "<path>: <message>" for a missing file or a missing end).
  static std::optional<ReplayFile> Read(const std::string& path, std::string& error);
  /// Parses file text; `path` is only used in messages.
  static std::optional<ReplayFile> Parse(const std::string& text, const std::string& path, std::string& error);

  /// The text lines of the header, of one report, of one frame time and of the end.
  static void WriteHeader(std::ostream& out, std::uint64_t seed, bool autoplay);
  static void WriteReport(std::ostream& out, const Report& report);
  static void WriteFrameTime(std::ostream& out, const FrameTime& time);
  static void WriteEnd(std::ostream& out, std::uint64_t frames);
};
