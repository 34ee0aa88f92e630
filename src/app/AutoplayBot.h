#pragma once

class World;

/// Plays the game by itself: taps the input surface once each level has loaded, which starts
/// the run. Until the win and lose screens exist it also goes on after a level end, as their
/// buttons would: next level after a win, the same level again after a loss, after
/// `kContinueDelay` seconds. Attach after the main scene has loaded.
class AutoplayBot {
 public:
  static constexpr float kContinueDelay = 1.5f;

  explicit AutoplayBot(World& world);
  /// Subscribes to the registered controllers and hooks into the input phase; false when the
  /// main scene has no game controller.
  bool Attach();

 private:
  void OnInputPhase();

  World& world_;
  int tapFrames_ = 0;          // frames left of the current tap (2: press, 1: release)
  double continueAt_ = -1;     // game time at which to go on after a level end
  bool lastWon_ = false;
};
