#include "game/flow/LevelsController.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/services/Services.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"

Ref<LevelsController> LevelsController::instance_;

void LevelsController::Describe(TypeBuilder<LevelsController>&) {}

void LevelsController::OnCreated() {
  if (!instance_.IsLive()) instance_ = this;

  // Scene loading attaches every component of a node before any is created, so a provider
  // listed after the controller is found as well.
  for (const auto& c : Node().Components()) {
    if (auto* provider = dynamic_cast<ILevelProvider*>(c.get())) {
      levelProvider = Ref<ILevelProvider>(provider, c->Life());
      break;
    }
  }
  if (!levelProvider) {
    GetWorld().GetServices().Log().Warning("Провайдер не выбран! Так это не работает", this);
    return;
  }
  levelProvider->OnLevelLoaded.Subscribe(this, &LevelsController::TriggerEvent);
}

void LevelsController::OnFirstFrame() {
  if (GameC* game = GameC::Instance.Get()) {
    game->OnLevelStart.Subscribe(this, &LevelsController::LoadLevel);
    levelStartSource_ = game;
  }
}

void LevelsController::OnDestroyed() {
  if (GameC* game = levelStartSource_.Get())
    game->OnLevelStart.Unsubscribe(this, &LevelsController::LoadLevel);
  if (ILevelProvider* provider = levelProvider.Get())
    provider->OnLevelLoaded.Unsubscribe(this, &LevelsController::TriggerEvent);
  levelStartSource_.Reset();
}

int LevelsController::LevelsCount() const {
  const ILevelProvider* provider = levelProvider.Get();
  return provider ? provider->LevelsCount() : 0;
}

namespace {
// The level state registered when a load starts belongs to the attempt being left.
void LeaveRegisteredAttempt() {
  if (LevelController* level = LevelController::Instance.Get()) level->LoadBegun();
}
}  // namespace

void LevelsController::LoadLevel(int levelNumber) {
  LeaveRegisteredAttempt();
  OnLevelLoadingStart.Invoke();
  ILevelProvider* provider = levelProvider.Get();
  if (!provider) return;
  const int count = provider->LevelsCount();
  // Truncating remainder: stored numbers cycle through the levels, after the last the first.
  const int index = count == 0 ? levelNumber : levelNumber % count;
  provider->LoadLevel(index);
}

void LevelsController::Reload() {
  LeaveRegisteredAttempt();
  OnLevelLoadingStart.Invoke();
  if (ILevelProvider* provider = levelProvider.Get()) provider->Reload();
}

void LevelsController::TriggerEvent() {
  // The level state registered now serves the loaded level: a new one, or the same one when the
  // provider keeps its content.
  if (LevelController* level = LevelController::Instance.Get()) level->LoadFinished();
  OnLevelLoaded.Invoke();
}
