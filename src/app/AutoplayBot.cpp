#include "app/AutoplayBot.h"

#include "core/World.h"
#include "core/input/Input.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelsController.h"

namespace {
// The middle of the design canvas: on the input surface, away from the corner buttons.
constexpr float kTapX = 360.0f;
constexpr float kTapY = 640.0f;
}  // namespace

AutoplayBot::AutoplayBot(World& world) : world_(world) {}

bool AutoplayBot::Attach() {
  GameC* game = GameC::Instance.Get();
  if (!game) return false;
  if (LevelsController* levels = LevelsController::Instance.Get())
    levels->OnLevelLoaded.Subscribe([this] { tapFrames_ = 2; });
  game->OnLevelEnd.Subscribe([this](bool won) {
    lastWon_ = won;
    continueAt_ = world_.GetTime().TimeSinceStart() + kContinueDelay;
  });
  world_.AddPhaseHook(FramePhase::Input, [this] { OnInputPhase(); });
  return true;
}

void AutoplayBot::OnInputPhase() {
  const Vec2 at = Vec2(kTapX, kTapY) * world_.ScreenScale();
  if (tapFrames_ > 0) {
    world_.GetInput().SetPointer(tapFrames_ == 2, at);
    --tapFrames_;
  }
  if (continueAt_ >= 0 && world_.GetTime().TimeSinceStart() >= continueAt_) {
    continueAt_ = -1;
    if (GameC* game = GameC::Instance.Get()) {
      if (lastWon_)
        game->NextLevel();
      else
        game->RestartLevel();
    }
  }
}
