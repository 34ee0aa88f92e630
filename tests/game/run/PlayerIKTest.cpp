/*
 * Checks the hand IK on a small test rig: while the level runs, both hands follow the grips of a
 * moving handle at full weight, and once it ends the weights drop to zero and the animation takes
 * the hands back.
 */
#include <gtest/gtest.h>

#include "FinaleFixture.h"
#include "core/animation/Animator.h"
#include "game/run/PlayerIKController.h"

namespace {
using PlayerIKTest = FinaleFixture;

TEST_F(PlayerIKTest, HandsHoldTheirTargetsWithFullWeightUntilTheLevelEndsThenFollowTheAnimation) {
  SceneNode& player = Make("finale/hands.json", Vec3(0, 0, 2));
  SceneNode& handle = *player.Find("Handle");
  Animator& anim = *player.Find("Character")->GetComponent<Animator>();
  const HumanRig& rig = anim.Rig();
  anim.SetBool("isRunning", true);
  for (int i = 0; i < 60; ++i) {
    // The handle sways by up to 0.08 × 0.3 = 0.024 per frame, more than the 0.01 allowed below, so
    // hands that trailed one frame behind would fail.
    handle.SetLocalPosition(Vec3(0.08f * std::sin(i * 0.3f), 1.1f, 0.4f));
    Frame();
    for (AvatarIKGoal g : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
      EXPECT_EQ(anim.GetIKPositionWeight(g), 1.0f);
      EXPECT_EQ(anim.GetIKRotationWeight(g), 1.0f);
    }
    EXPECT_LT(glm::length(rig.leftHand->Position() - handle.Find("GripL")->Position()), 0.01f) << i;
    EXPECT_LT(glm::length(rig.rightHand->Position() - handle.Find("GripR")->Position()), 0.01f) << i;
  }
  level->OnLvlEnd.Invoke(true);
  Frame();
  EXPECT_FALSE(player.Find("Character")->GetComponent<PlayerIKController>()->IKActive());
  for (AvatarIKGoal g : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
    EXPECT_EQ(anim.GetIKPositionWeight(g), 0.0f);
    EXPECT_EQ(anim.GetIKRotationWeight(g), 0.0f);
  }
  EXPECT_EQ(anim.GetLookAtWeight(), 0.0f);
  // The run clip now moves the hands freely: they leave the grips.
  float farthest = 0;
  // The largest gap over 40 frames is kept, since a swinging hand may pass close to the grip in a
  // single frame.
  for (int i = 0; i < 40; ++i) {
    Frame();
    farthest = std::max(farthest, glm::length(rig.leftHand->Position() - handle.Find("GripL")->Position()));
  }
  EXPECT_GT(farthest, 0.1f);
}
}  // namespace
