/*
 * Each animator IK pass either pins the hands to their target nodes or zeroes the goal weights,
 * chosen by one flag that the level's end event clears and no method here sets again.
 */
#include "game/run/PlayerIKController.h"

#include "core/SceneNode.h"
#include "core/animation/Animator.h"
#include "core/data/TypeBuilder.h"
#include "game/flow/LevelController.h"

void PlayerIKController::Describe(TypeBuilder<PlayerIKController>& b) {
  b.Field("anim", &PlayerIKController::anim)
      .Field("iKActive", &PlayerIKController::iKActive)
      .Field("rightHandObj", &PlayerIKController::rightHandObj)
      .Field("leftHandObj", &PlayerIKController::leftHandObj);
}

void PlayerIKController::OnFirstFrame() {
  if (LevelController* level = LevelController::Instance.Get())
    level->OnLvlEnd.Subscribe(this, &PlayerIKController::OnLevelEnd);
}

void PlayerIKController::OnLevelEnd(bool playerWin) {
  (void)playerWin;
  // Only the flag changes here; the weights drop to 0 in the next OnAnimatorIK call, after a win
  // and a loss alike.
  iKActive = false;
}

void PlayerIKController::OnAnimatorIK(int layer) {
  (void)layer;
  Animator* a = anim.Get();
  if (!a) return;
  if (!iKActive) {
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0);
    a->SetIKRotationWeight(AvatarIKGoal::LeftHand, 0);
    a->SetLookAtWeight(0);
    return;
  }
  auto follow = [a](AvatarIKGoal goal, const Ref<SceneNode>& target) {
    SceneNode* t = target.Get();
    // Leaves the lambda only: a hand without a target keeps whatever weights it had, and the other
    // hand is still handled.
    if (!t) return;
    a->SetIKPositionWeight(goal, 1);
    a->SetIKRotationWeight(goal, 1);
    a->SetIKPosition(goal, t->Position());
    a->SetIKRotation(goal, t->Rotation());
  };
  follow(AvatarIKGoal::RightHand, rightHandObj);
  follow(AvatarIKGoal::LeftHand, leftHandObj);
}
