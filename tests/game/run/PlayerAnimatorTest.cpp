/*
 * Runs the packaged player on the fixture's level state and checks that its animator follows the
 * level: idle before the start, running after it, then a dance on a win or a fall on a loss. The
 * hands must stay on the roller's handle until the level ends, when the hand IK lets go.
 */
#include <gtest/gtest.h>

#include "FinaleFixture.h"
#include "core/animation/Animator.h"
#include "game/run/PlayerIKController.h"
#include "game/run/PlayerMovementController.h"

namespace {
// The packaged player with its character, on the fixture's level state.
class PlayerAnimatorTest : public FinaleFixture {
 protected:
  void SetUp() override {
    FinaleFixture::SetUp();
    PlaceRoller(-50);  // the stand-in roller keeps out of the way
    player = &Make("templates/player.json", Vec3(0, 0, 0));
    anim = player->Find("Character")->GetComponent<Animator>();
    Frame();
  }
  float HandGap() const {
    const HumanRig& rig = anim->Rig();
    // The larger of the two gaps is returned, so one limit on the result holds for both hands.
    return std::max(glm::length(rig.leftHand->Position() - player->Find("Roller/Handle/GripL")->Position()),
                    glm::length(rig.rightHand->Position() - player->Find("Roller/Handle/GripR")->Position()));
  }
  SceneNode* player = nullptr;
  Animator* anim = nullptr;
};

TEST_F(PlayerAnimatorTest, RunMirrorsTheMovementAndTheHandsHoldTheHandleUntilAWinSetsTheDance) {
  Frame(10);
  EXPECT_FALSE(anim->GetBool("isRunning"));
  EXPECT_EQ(anim->CurrentState(), "Idle");
  EXPECT_LT(HandGap(), 0.01f) << "the hands hold the handle before the run too";
  level->LevelStart();
  for (int i = 0; i < 60; ++i) {
    // Checked after each frame, so a slip while the animation changes from Idle to Run is caught
    // too.
    Frame();
    EXPECT_LT(HandGap(), 0.01f) << i;
  }
  EXPECT_TRUE(anim->GetBool("isRunning"));
  EXPECT_EQ(anim->CurrentState(), "Run");
  EXPECT_GT(player->Position().z, 3.0f);

  level->LevelEnd(true);
  // No frame runs between the level's end and this check: the trigger must fire during the call
  // itself. The state is read only after time has passed.
  EXPECT_EQ(anim->TriggerLog(), std::vector<std::string>{"Dance"});
  level->LevelEnd(true);  // a second end notification fires the trigger again
  EXPECT_EQ(anim->TriggerLog(), (std::vector<std::string>{"Dance", "Dance"}));
  RunFor(1.0f);
  EXPECT_EQ(anim->CurrentState(), "Dance");
  EXPECT_TRUE(anim->GetBool("isRunning")) << "Run stays set after the end";
  EXPECT_FALSE(player->Find("Character")->GetComponent<PlayerIKController>()->IKActive());
  EXPECT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.0f);
}

TEST_F(PlayerAnimatorTest, LossFiresDieAndTheCharacterFalls) {
  level->LevelStart();
  RunFor(0.5f);
  level->LevelEnd(false);
  EXPECT_EQ(anim->TriggerLog(), std::vector<std::string>{"Die"});
  RunFor(1.5f);
  EXPECT_EQ(anim->CurrentState(), "Fall");
  EXPECT_LT(anim->Rig().head->Position().y, 1.0f) << "down on the track";
}
}  // namespace
