/*
 * Follows rigid bodies and a character mover through simulated time and compares their positions
 * with simple mechanics. The body tests cover impulses, removing the body while its collider
 * stays, and waking a sleeping crate when its support goes. The mover test needs no body: it moves
 * by request and is stopped by solid colliders that its mask includes.
 */
#include <gtest/gtest.h>

#include "core/physics/BoxCollider.h"
#include "core/physics/CharacterMover.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "support/WorldFixture.h"

namespace {
class RigidBodyTest : public WorldFixture {
 protected:
  SceneNode& Crate(Vec3 pos, float mass = 1) {
    SceneNode& n = Node("crate");
    n.SetPosition(pos);
    n.AddComponent<BoxCollider>();
    n.AddComponent<RigidBody>().SetMass(mass);
    return n;
  }
};
}  // namespace

TEST_F(RigidBodyTest, ImpulseChangesMomentumAndGravityCanBeOff) {
  SceneNode& a = Crate({0, 0, 0}, 2);
  a.GetComponent<RigidBody>()->SetUseGravity(false);
  a.GetComponent<RigidBody>()->AddImpulse({0, 0, 15});  // before the body exists: kept
  Frame();
  // An impulse of 15 on a mass of 2 gives a speed of 7.5, and with no gravity the crate then
  // covers about 7.5 in one second.
  EXPECT_NEAR(a.GetComponent<RigidBody>()->Velocity().z, 7.5f, 1e-3f);
  RunFor(1.0f);
  EXPECT_NEAR(a.Position().z, 7.5f, 0.2f);
  EXPECT_NEAR(a.Position().y, 0.0f, 1e-4f);

  SceneNode& b = Crate({5, 10, 0});
  RunFor(0.5f);
  // Free fall for 0.5 s is about 1.23, so the crate must be below roughly 8.97; the 0.2 leaves
  // room for stepping error.
  EXPECT_LT(b.Position().y, 10 - 0.5f * 9.81f * 0.25f + 0.2f);
}

TEST_F(RigidBodyTest, RemovingTheBodyLeavesAColliderThatFollowsItsNode) {
  SceneNode& a = Crate({0, 5, 0});
  RunFor(0.5f);
  const float fallen = a.Position().y;
  EXPECT_LT(fallen, 4.5f);
  // Destroy is deferred, so the body may still fall for a moment; the 0.1 below allows for that.
  world->Destroy(*a.GetComponent<RigidBody>());
  RunFor(0.5f);
  EXPECT_NEAR(a.Position().y, fallen, 0.1f);  // no longer simulated
  a.SetPosition({0, 20, 0});
  Frame();
  RaycastHit hit;
  ASSERT_TRUE(world->Physics().Raycast({0, 30, 0}, {0, -1, 0}, hit));
  // The top of a box 1 high centred at 20, which shows that the collider now takes its place from
  // the node.
  EXPECT_NEAR(hit.point.y, 20.5f, 1e-3f);
}

TEST_F(RigidBodyTest, ABodyAsleepOnAColliderFallsWhenItGoesOrMovesAway) {
  struct Case {
    const char* name;
    // A plain function pointer, so the cases below cannot capture anything and get the world and
    // shelf passed in.
    void (*act)(World&, SceneNode&);
  };
  const Case cases[] = {
      {"destroyed", [](World& w, SceneNode& shelf) { w.Destroy(shelf); }},
      {"disabled", [](World&, SceneNode& shelf) { shelf.GetComponent<BoxCollider>()->SetEnabled(false); }},
      {"moved far", [](World&, SceneNode& shelf) { shelf.SetPosition({0, -50, 30}); }},
      {"made a trigger", [](World&, SceneNode& shelf) { shelf.GetComponent<BoxCollider>()->SetTrigger(true); }},
  };
  for (const Case& c : cases) {
    world = std::make_unique<World>();
    SceneNode& shelf = Node("shelf");
    shelf.SetPosition({0, -0.5f, 0});
    shelf.AddComponent<BoxCollider>().SetSize({4, 1, 4});
    // Starts 0.1 above its resting height: the shelf's top is at 0 and the crate's centre comes to
    // rest at 0.5.
    SceneNode& crate = Crate({0, 0.6f, 0});
    RunFor(4.0f);  // settles and falls asleep
    EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f) << c.name;
    // Nothing here touches the crate, so the change to the shelf alone has to wake it.
    c.act(*world, shelf);
    RunFor(1.0f);
    // One second of free fall would take it to about -4.4, so -1 tells falling from resting
    // without depending on exact timing.
    EXPECT_LT(crate.Position().y, -1.0f) << c.name;
  }
}

TEST_F(RigidBodyTest, CharacterMoverStopsAtSolidsAndPassesTriggers) {
  SceneNode& wall = Node("wall");
  wall.SetPosition({0, 1, 5});
  wall.AddComponent<BoxCollider>().SetSize({4, 2, 0.2f});
  SceneNode& gate = Node("gate");
  gate.SetPosition({0, 1, 2});
  gate.AddComponent<BoxCollider>().SetSize({4, 2, 0.2f});
  gate.GetComponent<BoxCollider>()->SetTrigger(true);
  SceneNode& player = Node("player");
  auto& mover = player.AddComponent<CharacterMover>();
  mover.SetCenter({0, 1, 0});
  Frame();
  const Vec3 moved = mover.Move({0, 0, 10});
  // The wall's near face is at 4.9 and the mover's radius is 0.5, so it stops at 4.4 less its
  // skin. It can get there only by passing the trigger at 2.
  EXPECT_NEAR(player.Position().z, 5 - 0.1f - 0.5f - mover.SkinWidth(), 0.02f);
  EXPECT_NEAR(moved.z, player.Position().z, 1e-5f);
  // Masked out: the wall no longer blocks.
  mover.SetCollisionMask(LayerMask::Of({3}));
  // This move starts from where the last one stopped, about 4.4, so the full 10 ends near 14.4.
  mover.Move({0, 0, 10});
  EXPECT_NEAR(player.Position().z, 14.4f, 0.05f);
}
