#include <gtest/gtest.h>

#include <cmath>

#include "core/Math.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/tween/TweenService.h"

namespace {

class TweenNodeTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) tweens.Step(1.0f / 60.0f);
  }
  static void ExpectRotation(const Quat& actual, const Vec3& eulerDegrees) {
    const Quat expected = math::FromEulerDegrees(eulerDegrees);
    // q and -q are the same orientation.
    EXPECT_NEAR(std::fabs(glm::dot(actual, expected)), 1.0f, 1e-5f)
        << "expected " << eulerDegrees.x << "," << eulerDegrees.y << "," << eulerDegrees.z;
  }

  World world;
  TweenService& tweens = world.Tweens();
  SceneNode& node = world.CreateNode("n");
};

TEST_F(TweenNodeTest, LoopedTurnSpinsOnceEveryTwoSecondsForever) {
  auto seq = tweens.Sequence();
  seq->Append(tweens.RotateBy(node, Vec3(0, 360, 0), 2.0f)->SetEase(Ease::Linear)).SetLoops(-1);
  Frames(60);
  ExpectRotation(node.LocalRotation(), Vec3(0, 180, 0));
  Frames(60);
  ExpectRotation(node.LocalRotation(), Vec3(0, 0, 0));
  Frames(30);
  ExpectRotation(node.LocalRotation(), Vec3(0, 90, 0));  // the next loop turns again
  Frames(60 * 21 + 30);  // 24 s in all: twelve whole turns
  ExpectRotation(node.LocalRotation(), Vec3(0, 0, 0));
  EXPECT_TRUE(seq->IsActive());
}

TEST_F(TweenNodeTest, TurnGoesBeyond360AndAddsToOtherTurns) {
  // 540 degrees in 1 s: halfway is 270, not the 90 a shortest-path blend would give.
  tweens.RotateBy(node, Vec3(0, 540, 0), 1.0f)->SetEase(Ease::Linear);
  Frames(30);
  ExpectRotation(node.LocalRotation(), Vec3(0, 270, 0));

  // A second turn on the same node adds to the first one instead of overwriting it.
  tweens.RotateBy(node, Vec3(0, 90, 0), 0.5f)->SetEase(Ease::Linear);
  Frames(31);  // one frame more than both need, so both have landed
  ExpectRotation(node.LocalRotation(), Vec3(0, 540 + 90, 0));
  EXPECT_EQ(tweens.ActiveCount(), 0u);

  // Turns about different axes compose about the node's own axes, in step order.
  SceneNode& other = world.CreateNode("other");
  tweens.RotateBy(other, Vec3(90, 0, 0), 0.0f);
  tweens.RotateBy(other, Vec3(0, 90, 0), 0.0f);
  tweens.Step(0.0f);
  const Quat expected = math::FromEulerDegrees(Vec3(90, 0, 0)) * math::FromEulerDegrees(Vec3(0, 90, 0));
  EXPECT_NEAR(std::fabs(glm::dot(other.LocalRotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(TweenNodeTest, YoyoTurnTurnsBack) {
  tweens.RotateBy(node, Vec3(0, 0, 90), 0.5f)->SetEase(Ease::InOutSine).SetLoops(2, LoopType::Yoyo);
  Frames(30);
  ExpectRotation(node.LocalRotation(), Vec3(0, 0, 90));
  Frames(30);
  ExpectRotation(node.LocalRotation(), Vec3(0, 0, 0));
}

TEST_F(TweenNodeTest, ScaleAndMoveTweensLandOnTheirTargets) {
  // The moved node sits under a translated parent whose scale nothing changes.
  SceneNode& holder = world.CreateNode("holder");
  holder.SetLocalPosition(Vec3(10, 0, 0));
  SceneNode& child = holder.CreateChild("child");
  tweens.ScaleAxisTo(node, 0, 1.2f, 0.5f);
  tweens.ScaleAxisTo(node, 1, 3.0f, 0.5f);  // another axis, running at the same time
  tweens.MoveTo(child, Vec3(12, 0.2f, 8), 0.3f);
  tweens.ScaleTo(child, Vec3(2, 2, 2), 0.3f);
  Frames(31);
  EXPECT_EQ(node.LocalScale(), Vec3(1.2f, 3.0f, 1.0f));
  EXPECT_NEAR(child.Position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(child.Position().y, 0.2f, 1e-4f);
  EXPECT_NEAR(child.Position().z, 8.0f, 1e-4f);
  EXPECT_EQ(child.LocalScale(), Vec3(2, 2, 2));
  tweens.LocalMoveTo(child, Vec3(0, 1, 0), 0.1f);
  Frames(7);
  EXPECT_EQ(child.LocalPosition(), Vec3(0, 1, 0));
}

TEST_F(TweenNodeTest, DestroyedTargetStopsTweensQuietly) {
  float x = 0, y = 0;
  int calls = 0;
  auto counted = [&](Tween& t) -> Tween& {
    return t.OnUpdate([&] { ++calls; }).OnStepComplete([&] { ++calls; }).OnComplete([&] { ++calls; });
  };
  counted(*tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)).SetTarget(Ref<Object>(node));
  counted(*tweens.ScaleTo(node, Vec3(3), 1.0f));
  counted(*tweens.RotateBy(node, Vec3(0, 360, 0), 1.0f)).SetLoops(-1);
  // In a sequence only the item tied to the node stops; the rest plays on.
  auto seq = tweens.Sequence();
  seq->Append(counted(*tweens.LocalMoveTo(node, Vec3(1), 0.5f)))
      .Join(tweens.To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f));
  int seqDone = 0;
  seq->OnComplete([&] { ++seqDone; });
  Frames(10);
  EXPECT_EQ(tweens.ActiveCount(), 4u);
  const int before = calls;

  world.DestroyImmediate(node);
  Frames(60);
  EXPECT_EQ(calls, before);
  EXPECT_NE(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(seqDone, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenNodeTest, TargetDestroyedByItsOwnCallbackEndsItSilently) {
  int completes = 0, updates = 0;
  tweens.ScaleTo(node, Vec3(2), 1.0f)
      ->OnUpdate([&] {
        ++updates;
        world.DestroyImmediate(node);
      })
      .OnComplete([&] { ++completes; });
  tweens.Step(5.0f);  // the update written just before completing destroys the node
  tweens.Step(5.0f);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenNodeTest, KillByTargetReachesIntoSequences) {
  SceneNode& other = world.CreateNode("other");
  auto a = tweens.ScaleTo(node, Vec3(2), 1.0f);
  auto b = tweens.ScaleTo(other, Vec3(2), 1.0f);
  auto seq = tweens.Sequence();
  auto inner = tweens.RotateBy(node, Vec3(0, 90, 0), 1.0f);
  seq->Append(inner);
  EXPECT_EQ(tweens.Kill(node, true), 2u);
  EXPECT_EQ(node.LocalScale(), Vec3(2));
  EXPECT_FALSE(a->IsActive());
  EXPECT_FALSE(inner->IsActive());
  EXPECT_TRUE(b->IsActive());
  EXPECT_TRUE(seq->IsActive());
}

}  // namespace
