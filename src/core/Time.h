#pragma once
#include <cmath>
#include <cstdint>

/// The game clock of one world. Advanced once per frame by `World::Step`.
class Time {
 public:
  /// Scaled seconds of the current frame (real frame time × `TimeScale`).
  float DeltaTime() const { return deltaTime_; }
  /// Real seconds of the current frame, after clamping.
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Scaled seconds since the world started, at the start of this frame; inside FixedUpdate and
  /// the physics phase, the fixed clock's time (`FixedTime`).
  double TimeSinceStart() const { return time_; }
  /// Real seconds since the world started.
  double UnscaledTime() const { return unscaledTime_; }
  /// Frames begun so far; the first frame is 1 (0 before any frame).
  std::uint64_t FrameCount() const { return frameCount_; }

  /// Multiplier from real to game time, 0 or more (default 1); NaN, infinite or negative give 0.
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = std::isfinite(s) && s > 0 ? s : 0; }

  /// Game seconds per fixed step (default 1/60); values that are not positive and finite are ignored.
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float s) { fixedDeltaTime_ = std::isfinite(s) && s > 0 ? s : fixedDeltaTime_; }
  /// Scaled game time the last fixed step reached; not ahead of the frame's
  /// `TimeSinceStart` beyond rounding.
  double FixedTime() const { return fixedTime_; }

  /// Frame-rate cap the platform should honour; -1 means none. Headless runs ignore it.
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Longest real frame time accepted, in seconds (longer frames are clamped). It also bounds
  /// the fixed steps' catch-up: a frame steps at most its own (clamped, scaled) time. Values
  /// that are not positive and finite are ignored.
  float MaximumDeltaTime() const { return maxDeltaTime_; }
  void SetMaximumDeltaTime(float s) { maxDeltaTime_ = std::isfinite(s) && s > 0 ? s : maxDeltaTime_; }

 private:
  friend class World;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  std::uint64_t frameCount_ = 0;
  float timeScale_ = 1;
  float fixedDeltaTime_ = 1.0f / 60.0f;
  double fixedTime_ = 0;
  double fixedAccumulator_ = 0;
  int targetFrameRate_ = -1;
  float maxDeltaTime_ = 1.0f / 3.0f;
};
