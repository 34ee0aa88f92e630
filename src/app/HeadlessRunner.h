#pragma once
#include <cstdint>
#include <optional>

class App;

/// Drives an app without a window: fixed 1/60 s frames, as fast as possible, no SDL video.
class HeadlessRunner {
 public:
  /// Game seconds of one headless frame.
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  /// Runs `frames` frames, or, when unset, until the app is asked to quit. SIGINT and SIGTERM
  /// ask it to quit after the current frame (the previous handlers are restored on return).
  /// Returns the number of frames run.
  static std::uint64_t Run(App& app, std::optional<std::uint64_t> frames);
};
