#include "game/flow/GameC.h"

#include "core/Math.h"
#include "core/Time.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "game/analytics/AnalyticsHelper.h"
#include "game/flow/LevelController.h"
#include "game/persistence/SLS.h"
#include "game/util/RoutineTemplate.h"

Ref<GameC> GameC::instance_;

void GameC::Describe(TypeBuilder<GameC>& b) {
  b.Method("LoadLevel", &GameC::LoadLevel);
  b.Method("NextLevel", &GameC::NextLevel);
  b.Method("RestartLevel", &GameC::RestartLevel);
}

void GameC::OnCreated() {
  // A controller only marked for destruction is on its way out: the newcomer takes over.
  if (instance_.IsLive()) return;
  instance_ = this;
  AnalyticsHelper::Attach(GetWorld());
}

void GameC::OnFirstFrame() {
  GetWorld().GetTime().SetTargetFrameRate(60);
  OnInitComplite.Subscribe([] { AnalyticsHelper::Init(); });
  RoutineTemplate::DoAfterNextFrameRoutine(*this, [this] { StartUp(); });
}

void GameC::StartUp() {
  // Scheduled once, from the first frame, so the start-up announcement is raised once.
  OnInitComplite.Invoke();
  LoadLevel();
}

void GameC::LoadLevel() {
  const int n = SLS::Data().Game.Level.Value();
  // Every attempt counts from zero, also when the level state lives on (a provider that keeps
  // its content, like the custom one, never makes a new one).
  if (LevelController* level = LevelController::Instance.Get()) level->BeginAttempt();
  AnalyticsHelper::StartLevel();
  OnLevelStart.Invoke(n);
}

void GameC::UnloadLevel(bool nextLvl) {
  if (!nextLvl) return;
  auto& level = SLS::Data().Game.Level;
  level.SetValue(math::SaturatingAdd(level.Value(), 1));
}

void GameC::LevelEnd(bool playerWin) {
  if (playerWin)
    AnalyticsHelper::CompleteLevel();
  else
    AnalyticsHelper::FailLevel();
  OnLevelEnd.Invoke(playerWin);
}

void GameC::NextLevel() {
  UnloadLevel(true);
  LoadLevel();
}

void GameC::RestartLevel() {
  if (LevelController* level = LevelController::Instance.Get()) level->ResetCoinsAfterRestart();
  LoadLevel();
}
