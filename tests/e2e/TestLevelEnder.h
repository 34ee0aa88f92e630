#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/services/Services.h"
#include "game/flow/LevelController.h"
#include "game/persistence/SLS.h"

/// Test level content that ends its own attempt: once the run starts (the level state's
/// OnLvlStart), it collects `coins` coins after `afterSeconds` and ends the level, lost while
/// this scene's attempt number (kept in the preference store, so it survives restarts and
/// program runs) is below `loseUntilAttempt`, won from then on.
class TestLevelEnder : public Behaviour {
 public:
  static void Describe(TypeBuilder<TestLevelEnder>& b) {
    b.Field("afterSeconds", &TestLevelEnder::afterSeconds)
        .Field("coins", &TestLevelEnder::coins)
        .Field("loseUntilAttempt", &TestLevelEnder::loseUntilAttempt);
  }
  void OnFirstFrame() override {
    if (LevelController* level = LevelController::Instance.Get())
      level->OnLvlStart.Subscribe(this, &TestLevelEnder::OnRunStart);
  }

 private:
  void OnRunStart() {
    if (started_) return;  // every later touch raises OnLvlStart again
    started_ = true;
    Invoke("End", afterSeconds, [this] { End(); });
  }
  void End() {
    PrefStore& prefs = GetWorld().GetServices().Prefs();
    const std::string key = "test.attempts." + Node().GetScene().Name();
    const int attempt = prefs.GetInt(key, 0) + 1;
    prefs.SetInt(key, attempt);
    LevelController* level = LevelController::Instance.Get();
    if (!level) return;
    for (int i = 0; i < coins; ++i) {
      SLS::Data().Game.Coins.SetValue(SLS::Data().Game.Coins.Value() + 1);
      level->SetCoinsAmount(level->CoinsAmount() + 1);
    }
    level->LevelEnd(attempt >= loseUntilAttempt);
  }

  float afterSeconds = 0.5f;
  int coins = 0;
  int loseUntilAttempt = 0;
  bool started_ = false;
};
