#pragma once
#include <vector>

#include "core/Math.h"

/// Primary pointer (first touch, or the left mouse button) and gyroscope state of one frame.
/// The app, or a test, feeds it: `BeginFrame` once before gathering a frame's events, then
/// `SetPointer` for every pointer event of the frame (press, move, release) and `SetGyro`.
/// Behaviours read it during the frame. Positions are screen pixels, origin bottom-left, y up.
/// Owned by the world (or standalone in tests); main thread only.
class Input {
 public:
  /// One pointer report as fed, in order.
  struct PointerSample {
    bool down = false;
    Vec2 position{0.0f};
    /// A release that is a lost finger (the system took the touch), not a lift: nothing that a
    /// lift does (a click, a swipe) may follow from it.
    bool cancelled = false;
  };

  /// Starts a new frame: clears the went-down / went-up flags, the delta and the samples.
  void BeginFrame();
  /// Reports the pointer: pressed or not, at `position` (screen pixels). Call once per event;
  /// a press and a release in the same frame both show (`PointerDown` and `PointerUp` true).
  void SetPointer(bool down, Vec2 position);
  /// The pressed pointer is lost (a cancelled touch): it is released where it last was, with
  /// `PointerUp` true and a cancelled sample, so that no drag carries on and the UI clicks
  /// nothing. Ignored while the pointer is not down.
  void CancelPointer();
  /// Reports the gyroscope's unbiased rotation rate, radians per second about the device axes.
  void SetGyro(Vec3 rotationRate) { gyroRate_ = rotationRate; }

  /// The pointer went down during this frame.
  bool PointerDown() const { return wentDown_; }
  /// The pointer is down now (also on the frame it went down).
  bool PointerHeld() const { return held_; }
  /// The pointer went up during this frame.
  bool PointerUp() const { return wentUp_; }
  /// Last reported position, screen pixels.
  Vec2 PointerPosition() const { return position_; }
  /// Movement of the pointer this frame while pressed, screen pixels (counted from the press
  /// on the frame it went down; zero while released).
  Vec2 PointerDelta() const { return delta_; }
  /// Every pointer report of this frame, in order (the UI replays them).
  const std::vector<PointerSample>& PointerSamples() const { return samples_; }

  /// Whether the gyroscope is switched on (default off). A device without one stays at zero.
  bool GyroEnabled() const { return gyroEnabled_; }
  void SetGyroEnabled(bool on) { gyroEnabled_ = on; }
  /// Rotation rate in radians per second (device axes); zero while the gyroscope is off.
  Vec3 GyroRotationRate() const { return gyroEnabled_ ? gyroRate_ : Vec3(0.0f); }

 private:
  bool held_ = false;
  bool wentDown_ = false;
  bool wentUp_ = false;
  Vec2 position_{0.0f};
  Vec2 delta_{0.0f};
  std::vector<PointerSample> samples_;
  bool gyroEnabled_ = false;
  Vec3 gyroRate_{0.0f};
};
