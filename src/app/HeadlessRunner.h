#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class App;

/// Drives an app without a window: fixed 1/60 s frames, as fast as possible, no SDL video.
class HeadlessRunner {
 public:
  /// While one lives, SIGINT and SIGTERM only ask the next headless frame to quit (the
  /// previous handlers come back when it goes; nest them last made, first gone). Made before
  /// the app starts, it also covers the start-up: a signal that arrives while the scene loads
  /// ends the run after its first frame instead of killing the process with the preferences
  /// unflushed.
  class Interrupts {
   public:
    Interrupts();
    ~Interrupts();
    Interrupts(const Interrupts&) = delete;
    Interrupts& operator=(const Interrupts&) = delete;

   private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
  };

  /// Game seconds of one headless frame.
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  /// Runs `frames` frames, or, when unset, until the app is asked to quit. SIGINT and SIGTERM
  /// ask it to quit after the current frame (through an `Interrupts` of its own when none is
  /// alive; the previous handlers are restored on return).
  /// Returns the number of frames run. `frameSeconds`, when set, gives the length of each frame
  /// by its number (a replay of a window run) instead of kFrameSeconds.
  static std::uint64_t Run(App& app, std::optional<std::uint64_t> frames,
                           const std::function<float(std::uint64_t frame)>& frameSeconds = {});
};
