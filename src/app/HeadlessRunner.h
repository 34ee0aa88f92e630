#pragma once
#include <cstdint>
#include <functional>
#include <optional>

class App;

/// Drives an app without a window: fixed 1/60 s frames, as fast as possible, no SDL video.
class HeadlessRunner {
 public:
  /// Game seconds of one headless frame.
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  /// Runs `frames` frames, or, when unset, until the app is asked to quit. SIGINT and SIGTERM
  /// ask it to quit after the current frame (the previous handlers are restored on return).
  /// Returns the number of frames run. `frameSeconds`, when set, gives the length of each frame
  /// by its number (a replay of a window run) instead of kFrameSeconds.
  static std::uint64_t Run(App& app, std::optional<std::uint64_t> frames,
                           const std::function<float(std::uint64_t frame)>& frameSeconds = {});
};
