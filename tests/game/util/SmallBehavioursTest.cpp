/*
 * Drives small scene behaviours through simulated frames and checks the state they leave: timed
 * destruction, children moved to the root, tweened rotation, and a button click that starts
 * animation. The fixture registers the core and util types and sets the data folder before each
 * test body, so a test can load a JSON scene or build nodes in code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/CoreTypes.h"
#include "core/Scene.h"
#include "core/animation/Animator.h"
#include "core/animation/ClipPlayer.h"
#include "core/ui/ButtonView.h"
#include "core/data/TemplateRef.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/tween/TweenService.h"
#include "game/util/AutoDestroy.h"
#include "game/util/ObjectRotateControl.h"
#include "game/util/Spliter.h"
#include "game/util/UtilTypes.h"
#include "support/WorldFixture.h"

namespace {
class SmallBehavioursTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterCoreTypes(world->Types());
    RegisterUtilTypes(world->Types());
    world->Scenes().SetDataDir(ROLLRUN_TEST_DATA_DIR "/util");
  }
  SceneNode& Load(const std::string& file) {
    auto made = world->Scenes().Instantiate(TemplateRef{file}, world->ActiveScene());
    EXPECT_TRUE(made) << made.error;
    return *made;
  }
  // AutoDestroy with `sec` set before it is enabled, as scene data does.
  Ref<SceneNode> SelfDestroying(float sec) {
    SceneNode& node = Node("doomed");
    // An inactive node holds back enabling, so the countdown is taken from the `sec` set below and
    // not from its default.
    node.SetActive(false);
    node.AddComponent<AutoDestroy>().sec = sec;
    node.SetActive(true);
    // The Ref turns false once the node is destroyed, where a plain reference would dangle.
    return Ref<SceneNode>(&node);
  }
  // Angle in degrees of the node's turn about world Y (0..360).
  static float Yaw(const SceneNode& n) {
    const Vec3 f = n.Rotation() * Vec3(0, 0, 1);
    // Forward +Z gives 0 and +X gives 90. atan2 answers in -180..180, so a 270 degree turn, whose
    // forward is -X, comes out as -90 and is lifted to 270.
    float deg = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
    return deg < 0 ? deg + 360.0f : deg;
  }
};

TEST_F(SmallBehavioursTest, AutoDestroyOfZeroSecondsGoesAtTheEndOfTheFrame) {
  Ref<SceneNode> now = SelfDestroying(0);
  Ref<SceneNode> later = SelfDestroying(1.0f);
  EXPECT_TRUE(now) << "still there until the frame ends";
  Frame();
  EXPECT_FALSE(now);
  // One frame plus 0.95 s is still short of the full second; the next 0.05 s carries it past.
  RunFor(0.95f);
  EXPECT_TRUE(later);
  RunFor(0.05f);
  EXPECT_FALSE(later);
}

TEST_F(SmallBehavioursTest, AutoDestroySchedulesAgainOnEveryEnabling) {
  SceneNode& node = Node("doomed");
  node.SetActive(false);
  auto& ad = node.AddComponent<AutoDestroy>();
  ad.sec = 10;
  node.SetActive(true);
  node.SetActive(false);
  // With the first countdown at 10 s, a node gone after 0.5 s proves that the second enabling read
  // the new value.
  ad.sec = 0.5f;
  node.SetActive(true);
  Ref<SceneNode> ref(&node);
  RunFor(0.5f);
  EXPECT_FALSE(ref) << "the second, earlier destruction wins";
}

TEST_F(SmallBehavioursTest, SpliterMovesChildrenToTheRootKeepingWorldPoses) {
  SceneNode& sep = Load("separator.json");
  auto* spliter = sep.GetComponent<Spliter>();
  ASSERT_NE(spliter, nullptr);
  EXPECT_EQ(spliter->TextColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(spliter->BackgroundColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(spliter->TextAlignment(), Spliter::TextAnchor::UpperLeft);
  EXPECT_TRUE(spliter->Extend());

  // Children and their world poses are taken before the frame, because afterwards `sep` has no
  // children to look them up by.
  SceneNode& first = sep.Child(0);
  SceneNode& second = sep.Child(1);
  const Vec3 firstPos = first.Position(), secondPos = second.Position();
  const Quat firstRot = first.Rotation();
  const Vec3 grandchildPos = second.Child(0).Position();
  Frame();
  EXPECT_EQ(sep.ChildCount(), 0u);
  EXPECT_EQ(first.Parent(), nullptr);
  EXPECT_EQ(second.Parent(), nullptr);
  EXPECT_EQ(&first.GetScene(), &sep.GetScene());
  EXPECT_LT(first.SiblingIndex(), second.SiblingIndex()) << "order kept";
  EXPECT_LT(glm::length(first.Position() - firstPos), 1e-5f);
  EXPECT_LT(glm::length(second.Position() - secondPos), 1e-5f);
  // q and -q are the same rotation, so the sign of the dot product is dropped; near 1 means equal.
  EXPECT_GT(std::abs(glm::dot(first.Rotation(), firstRot)), 1 - 1e-5f);
  EXPECT_LT(glm::length(first.LossyScale() - Vec3(2.0f)), 1e-5f);
  EXPECT_EQ(second.ChildCount(), 1u) << "only its own children move";
  EXPECT_LT(glm::length(second.Child(0).Position() - grandchildPos), 1e-5f);

  sep.CreateChild("Late");
  Frame();
  EXPECT_EQ(sep.ChildCount(), 0u) << "every frame";
}

TEST_F(SmallBehavioursTest, LoopedRotateControlSpinsOnceEveryTurnTimeForEver) {
  SceneNode& spinner = Load("spinner.json");
  auto* control = spinner.GetComponent<ObjectRotateControl>();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->RotateSequence());
  ASSERT_NE(spinner.GetComponent<AutoDestroy>(), nullptr);
  EXPECT_EQ(spinner.GetComponent<AutoDestroy>()->sec, 5.0f);

  const float expected[] = {90, 180, 270};
  // Eight steps of 0.5 s make 4 s, which stays inside the 5 s of the AutoDestroy on the same node.
  for (int turn = 0; turn < 2; ++turn) {
    for (float yaw : expected) {
      RunFor(0.5f);
      EXPECT_NEAR(Yaw(spinner), yaw, 0.01f) << "turn " << turn;
    }
    RunFor(0.5f);
    const float y = Yaw(spinner);
    // Near a full turn the yaw may read 0.005 or 359.995; taking the shorter way round makes both
    // 0.005.
    EXPECT_NEAR(std::min(y, 360.0f - y), 0.0f, 0.01f) << "a full turn every 2 s";
  }
  EXPECT_TRUE(control->RotateSequence()->IsActive());
}

// Sets the fields before creation, as scene data does.
class TestRotateControl : public ObjectRotateControl {
 public:
  TestRotateControl(Vec3 value, float seconds, bool loop) {
    _rotateValue = value;
    _rotateSpeed = seconds;
    _isLoop = loop;
  }
};

TEST_F(SmallBehavioursTest, RotateControlTurnsOnceAddingToOtherRotations) {
  SceneNode& node = Node("spin");
  node.SetLocalEulerAngles(Vec3(0, 45, 0));
  auto& control = node.AddComponent<TestRotateControl>(Vec3(0, 90, 0), 1.0f, false);
  // Twice the length of the turn: 45 + 90 stops at 135, while a looping turn would have gone on to
  // 225.
  RunFor(2.0f);
  EXPECT_NEAR(Yaw(node), 135.0f, 0.01f);
  EXPECT_FALSE(control.RotateSequence()->IsActive());

  // A zero-length looping turn must not hang the frame.
  SceneNode& instant = Node("instant");
  instant.AddComponent<TestRotateControl>(Vec3(0, 10, 0), 0.0f, true);
  Frame(3);
  // The frame after this lets the tweens step once more with the node already gone.
  world->DestroyImmediate(instant);
  Frame();
}

TEST_F(SmallBehavioursTest, RotateControlStopsWithItsBehaviour) {
  SceneNode& node = Node("spin");
  auto& control = node.AddComponent<TestRotateControl>(Vec3(0, 90, 0), 1.0f, true);
  // Holding the sequence pointer here lets its state be asked after the component is destroyed.
  SequencePtr seq = control.RotateSequence();
  RunFor(0.5f);
  world->Destroy(control);
  Frame();
  // Read only after the frame that carries out the destruction, since the turn may still advance
  // during it.
  const float yaw = Yaw(node);
  RunFor(0.5f);
  EXPECT_NEAR(Yaw(node), yaw, 1e-4f);
  EXPECT_FALSE(seq->IsActive());
}
}  // namespace

TEST_F(SmallBehavioursTest, AnimationTestersWiredInDataFindTheirPlayerAndPlay) {
  SceneNode& testers = Load("animtesters.json");
  auto& animator = *testers.GetComponent<Animator>();
  auto& clips = *testers.GetComponent<ClipPlayer>();
  testers.GetComponent<ButtonView>()->Click();
  // No frame runs between the click and these checks, so they see the direct effect of one click.
  EXPECT_EQ(animator.TriggerLog(), std::vector<std::string>{"Play"});
  EXPECT_TRUE(animator.IsTriggerSet("Play"));
  EXPECT_EQ(clips.PlayCount(), 1);
  EXPECT_TRUE(clips.IsPlaying());
}
