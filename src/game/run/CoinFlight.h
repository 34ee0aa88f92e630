#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"

class SceneNode;

/// The flight of one collected coin's sprite to the on-screen counter, hosted on the sprite:
/// every frame, at the end of the frame, the sprite closes in on the counter's position by the
/// fraction dt × 4 (limited to 0..1) on every axis; once its depth is less than 1 beyond the
/// counter's, the coin is counted (stored coin total and the level's `CoinsAmount`, together)
/// and the sprite destroyed. A counter that is gone ends the flight uncounted.
class CoinFlight : public Behaviour {
 public:
  explicit CoinFlight(Ref<SceneNode> counter = {}) : counter_(std::move(counter)) {}
  /// True once the coin was counted.
  bool Counted() const { return counted_; }
  /// Counts one coin: 1 more in the stored coin total and in the level's `CoinsAmount` (when a
  /// level state is registered), with the "coin" sound cue when the total grew.
  static void CountCoin(World& world);

  void OnCreated() override;

 private:
  Routine CoinTransferRoutine();
  Ref<SceneNode> counter_;
  bool counted_ = false;
};
