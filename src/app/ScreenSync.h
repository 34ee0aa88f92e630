#pragma once
#include <cstdint>
#include <unordered_set>

class World;

/// Keeps the screen-facing parts of a world in step with the window's drawable size: the pixel
/// size of every camera, the screen size of every canvas, and the world's screen scale (screen
/// pixels per canvas pixel, for pointer routing). Cameras and canvases that appear later (a
/// level scene loaded) are picked up on the next call. Window mode only; headless worlds keep
/// the design resolution.
class ScreenSync {
 public:
  /// Call once per frame, before the world's step, with the drawable size in pixels.
  void Apply(World& world, int pixelWidth, int pixelHeight);

 private:
  int width_ = 0;
  int height_ = 0;
  std::unordered_set<std::uint64_t> applied_;  // instance ids already set to the current size
};
