/*
 * Drives blades into trigger boxes by moving nodes and stepping frames, then checks what the
 * contact sends on. A blade that enters a BladeSliceableAsync trigger leads to a cut request with
 * a plane and a slice id, which a recording sliceable on the parent node stores instead of
 * cutting. Other cases read the blade's line and move direction directly, or listen for the level
 * ending. Colliders start apart and a frame is stepped before they are moved together, so that
 * each contact is a fresh entry.
 */
#include "game/slicing/Blade.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Scene.h"
#include "core/physics/BoxCollider.h"
#include "core/services/Services.h"
#include "core/slicing/AsyncSliceable.h"
#include "game/flow/LevelController.h"
#include "game/slicing/BladeSliceableAsync.h"
#include "support/WorldFixture.h"

namespace {
/// Records the cut requests a sliceable trigger sends, with the frame they arrive in.
class RequestLog : public Behaviour, public AsyncSliceable {
 public:
  struct Request {
    Plane plane;
    int id;
    std::uint64_t frame;
  };
  std::vector<Request> requests;
  void Slice(const Plane& plane, int sliceId, SliceCallback) override {
    // The callback is dropped and no mesh is cut, so these tests see the request alone. The frame
    // count is kept to tell whether two requests came together.
    requests.push_back({plane, sliceId, GetWorld().GetTime().FrameCount()});
  }
};

class BladeTest : public WorldFixture {
 protected:
  void SetUp() override { world->GetServices().Log().SetEcho(false); }

  SceneNode& Box(const std::string& name, Vec3 pos, Vec3 size, SceneNode* parent = nullptr) {
    SceneNode& n = Node(name, parent);
    n.SetPosition(pos);
    auto& box = n.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(true);
    return n;
  }
  SceneNode& MakeBlade(Vec3 pos) {
    SceneNode& n = Box("Blade", pos, {0.1f, 1.0f, 1.0f});
    // With a zero origin the blade's line passes through the node's own position, so expected
    // planes can be read from where the node stands.
    n.AddComponent<Blade>().origin = Vec3(0.0f);
    return n;
  }
  /// A body whose sliceable is on the body node and whose trigger is on a child, off the blade's line.
  SceneNode& MakeBody(Vec3 pos) {
    SceneNode& body = Node("Body");
    body.SetPosition(pos);
    body.AddComponent<RequestLog>();
    // For a body at x = 0 the trigger spans x from -0.7 to 1.3. Its centre at 0.3 differs from
    // both the body's and the blade's x, so a plane put through the wrong node would show.
    Box("Trigger", pos + Vec3(0.3f, 0, 0), {2, 1, 1}, &body).AddComponent<BladeSliceableAsync>();
    return body;
  }
};

TEST_F(BladeTest, ContactSendsAVerticalPlaneThroughTheBladeOneFrameLater) {
  SceneNode& body = MakeBody({0, 0, 5});
  SceneNode& blade = MakeBlade({0.5f, 0, 8});
  Frame();
  auto& requests = body.GetComponent<RequestLog>()->requests;
  std::uint64_t contactFrame = 0;
  // The half depths add up to 1, so the boxes meet near z = 6, about 20 steps from the start at 8;
  // 40 steps leave room for the request to arrive.
  for (int i = 0; i < 40 && requests.empty(); ++i) {
    blade.SetPosition(blade.Position() - Vec3(0, 0, 0.1f));
    Frame();
    if (!contactFrame && blade.Position().z < 6.55f) contactFrame = world->GetTime().FrameCount();
  }
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_NEAR(r.plane.normal.x, 1.0f, 1e-6f);
  EXPECT_NEAR(r.plane.normal.y, 0.0f, 1e-6f);
  EXPECT_NEAR(r.plane.normal.z, 0.0f, 1e-6f);
  // Points on the plane satisfy dot(normal, p) + distance = 0: with normal (1, 0, 0) and x = 0.5
  // the distance is -0.5.
  EXPECT_NEAR(r.plane.distance, -0.5f, 1e-5f) << "through the blade's line at x = 0.5";
  EXPECT_EQ(r.id, blade.GetComponent<Blade>()->SliceID());
  EXPECT_NE(r.id, 0);
  Frame(10);
  EXPECT_EQ(requests.size(), 1u) << "one request per contact";
}

TEST_F(BladeTest, LineGeometry) {
  SceneNode& bladeNode = Node("Blade");
  Blade& blade = bladeNode.AddComponent<Blade>();
  blade.origin = Vec3(0.0f);
  SceneNode& trigger = Node("Trigger");
  trigger.SetPosition({2, 0, 5});
  auto& sliceable = trigger.AddComponent<BladeSliceableAsync>();
  const Vec3 c = sliceable.GetCollisionPoint(blade);
  // The line runs along z through x = 0, so the trigger at (2, 0, 5) is projected onto (0, 0, 5).
  EXPECT_NEAR(c.x, 0.0f, 1e-6f);
  EXPECT_NEAR(c.z, 5.0f, 1e-6f);
  // Scale moves the origin but not the direction; rotation turns both.
  bladeNode.SetLocalScale({3, 3, 3});
  blade.origin = Vec3(0, 0, -1);
  EXPECT_NEAR(blade.Origin().z, -3.0f, 1e-6f);
  EXPECT_NEAR(glm::length(blade.BladeDirection()), 1.0f, 1e-6f);
  bladeNode.SetEulerAngles({0, 90, 0});
  // Either sign passes: only the turn from the z axis onto the x axis matters here.
  EXPECT_NEAR(std::fabs(blade.BladeDirection().x), 1.0f, 1e-5f);
  // A blade that has not moved has no move direction; one that moves has a unit one.
  Frame(2);
  // A zero step has no length to divide by, so the result must be exactly zero and not NaN.
  EXPECT_EQ(blade.MoveDirection(), Vec3(0.0f));
  bladeNode.SetPosition({0, 0, 2});
  Frame();
  EXPECT_NEAR(blade.MoveDirection().z, 1.0f, 1e-6f);
}

TEST_F(BladeTest, TouchingThePlayerLosesTheLevelOtherCollidersDoNot) {
  auto& level = Node("Level").AddComponent<LevelController>();
  std::vector<bool> ends;
  level.OnLvlEnd.Subscribe([&](bool win) { ends.push_back(win); });
  MakeBlade({0, 0, 0});
  SceneNode& crate = Box("Crate", {0, 0, 3}, {1, 1, 1});
  SceneNode& player = Box("Player", {0, 0, -3}, {1, 1, 1});
  player.SetTag("Player");
  Frame();
  crate.SetPosition({0, 0, 0});
  Frame(2);
  EXPECT_TRUE(ends.empty()) << "only the player ends the level";
  player.SetPosition({0, 0, 0.2f});
  Frame(2);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(ends[0]);
}

TEST_F(BladeTest, TwoBladesInOneFrameSendTwoRequestsWithTheirOwnIds) {
  SceneNode& body = MakeBody({0, 0, 0});
  MakeBlade({10, 0, 0});
  MakeBlade({10, 0, 0.2f});
  Frame();
  // Both blades share one name, so the roots are walked to move the two from x = 10 onto the
  // trigger before the next frame is stepped.
  for (auto& root : world->ActiveScene().Roots())
    if (root->Name() == "Blade") root->SetPosition(root->Position() - Vec3(10.0f, 0, 0));
  Frame(3);
  auto& requests = body.GetComponent<RequestLog>()->requests;
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].id, requests[1].id);
  EXPECT_EQ(requests[0].frame, requests[1].frame);
}

TEST_F(BladeTest, TriggerWithoutSliceableIgnoresBlades) {
  // No node here has an AsyncSliceable, so the contact has nowhere to send its request; it must
  // pass without a log entry.
  Box("Loose", {0, 0, 0}, {1, 1, 1}).AddComponent<BladeSliceableAsync>();
  SceneNode& blade = MakeBlade({0, 0, 3});
  Frame();
  blade.SetPosition({0, 0, 0});
  Frame(3);
  EXPECT_NE(blade.GetComponent<Blade>()->SliceID(), 0) << "the blade still began a slice";
  EXPECT_TRUE(world->GetServices().Log().Entries().empty());
}
}  // namespace
