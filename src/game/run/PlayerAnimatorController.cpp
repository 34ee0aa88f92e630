/*
 * Feeds the animator from two sources: the running flag is polled from the movement controller
 * every frame, while the win or loss pose is triggered by the level's end event, which also starts
 * the knock-back.
 */
#include "game/run/PlayerAnimatorController.h"

#include "core/animation/Animator.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/tween/TweenService.h"
#include "game/flow/LevelController.h"
#include "game/run/PlayerMovementController.h"

void PlayerAnimatorController::Describe(TypeBuilder<PlayerAnimatorController>& b) {
  b.Field("playerMovement", &PlayerAnimatorController::playerMovement)
      .Field("anim", &PlayerAnimatorController::anim)
      .Field("knockBack", &PlayerAnimatorController::knockBack)
      .Field("knockBackTime", &PlayerAnimatorController::knockBackTime);
}

void PlayerAnimatorController::OnFirstFrame() {
  // With no level registered on the first frame, neither end pose nor knock-back will follow.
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
  // The hit throws the character back off the roller, so that its fall is seen on the open
  // track instead of behind the roller's body.
  if (!playerWin && knockBack > 0) {
    // The goal is taken from the local position at the moment of the loss: local z 2 with
    // knockBack 3 ends at -1, moving fast at first and slowing down.
    SceneNode& node = Node();
    GetWorld()
        .Tweens()
        .LocalMoveTo(node, node.LocalPosition() - Vec3(0, 0, knockBack), knockBackTime)
        ->SetEase(Ease::OutQuad);
  }
}
