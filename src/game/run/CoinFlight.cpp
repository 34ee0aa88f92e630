/*
 * Carries a coin sprite to the counter in a routine started at creation, and holds the one
 * counting step that CoinController also uses when no sprite can fly.
 */
#include "game/run/CoinFlight.h"

#include <algorithm>

#include "core/Math.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "game/flow/LevelController.h"
#include "game/persistence/SLS.h"

void CoinFlight::CountCoin(World& world) {
  StoredValue<int>& coins = SLS::Data().Game.Coins;
  const int before = coins.Value();
  // At the largest int the sum stays put, so SetValue sees no change and the cue below is silent.
  coins.SetValue(math::SaturatingAdd(before, 1));
  if (coins.Value() > before) world.GetServices().OnSoundCue.Invoke("coin");
  if (LevelController* level = LevelController::Instance.Get())
    level->SetCoinsAmount(math::SaturatingAdd(level->CoinsAmount(), 1));
}

void CoinFlight::OnCreated() { StartRoutine(CoinTransferRoutine()); }

Routine CoinFlight::CoinTransferRoutine() {
  for (;;) {
    SceneNode* counter = counter_.Get();
    if (!counter) co_return;
    SceneNode& sprite = Node();
    const Vec3 q = counter->Position();
    const Vec3 p = sprite.Position();
    // A dt of 0.02 closes 8% of the remaining gap; from 0.25 up the sprite lands on the counter in
    // one step.
    const float k = std::clamp(GetWorld().GetTime().DeltaTime() * 4.0f, 0.0f, 1.0f);
    sprite.SetPosition(p + (q - p) * k);
    if (sprite.Position().z - q.z < 1.0f) {
      counted_ = true;
      CountCoin(GetWorld());
      GetWorld().Destroy(sprite);
      co_return;
    }
    co_await EndOfFrame{};
  }
}
