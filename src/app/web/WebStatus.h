#pragma once
#include <cstdint>

class World;

/// Tells the page how the game is doing, in `window.rollrun` (when the page made that object):
/// `state` = {frame, levelLoaded, loads, starts, storedLevel, storedCoins, paused, quit, restores
/// (WebGL contexts restored after a loss)}, `frameMs` (the
/// milliseconds of each drawn frame's work) and `firstFrameMs` (page time of the first drawn
/// frame). The page's own scripts and its browser tests read it; the game does not depend on it.
class WebStatus {
 public:
  explicit WebStatus(World& world) : world_(world) {}
  WebStatus(const WebStatus&) = delete;
  WebStatus& operator=(const WebStatus&) = delete;

  /// Call after each drawn frame with the milliseconds its step and drawing took.
  void AfterFrame(double workMs);
  /// Call when the page goes to the background (true) or comes back.
  void SetPaused(bool paused);
  /// Call when the canvas drew again on a restored WebGL context.
  void ContextRestored();
  /// Call once when the run ends.
  void Quit();

 private:
  void Attach();
  void Publish();

  World& world_;
  std::uint64_t levelsControllerId_ = 0;  // instance ids already subscribed to
  std::uint64_t levelStateId_ = 0;
  int loads_ = 0;
  int starts_ = 0;
  int restores_ = 0;
  bool paused_ = false;
  bool quit_ = false;
  std::uint64_t frames_ = 0;
};
