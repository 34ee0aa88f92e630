#include "game/run/PlayerAnimatorController.h"

#include "core/animation/Animator.h"
#include "core/data/TypeBuilder.h"
#include "game/flow/LevelController.h"
#include "game/run/PlayerMovementController.h"

void PlayerAnimatorController::Describe(TypeBuilder<PlayerAnimatorController>& b) {
  b.Field("playerMovement", &PlayerAnimatorController::playerMovement)
      .Field("anim", &PlayerAnimatorController::anim);
}

void PlayerAnimatorController::OnFirstFrame() {
  if (LevelController* level = LevelController::Instance.Get())
    level->OnLvlEnd.Subscribe(this, &PlayerAnimatorController::OnLevelEnd);
}

void PlayerAnimatorController::Update() {
  Animator* a = anim.Get();
  PlayerMovementController* m = playerMovement.Get();
  if (a && m) a->SetBool("isRunning", m->Run());
}

void PlayerAnimatorController::OnLevelEnd(bool playerWin) {
  if (Animator* a = anim.Get()) a->SetTrigger(playerWin ? "Dance" : "Die");
}
