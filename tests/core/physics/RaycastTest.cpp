/*
 * Casts rays at colliders placed at known distances and compares what is hit, and where, with
 * values worked out by hand. The first tests cover the filters: layers, length and triggers. The
 * others move, reparent or scale nodes between casts and check that the colliders went along. Each
 * change is followed by a Frame before the next cast, since the physics step is what brings
 * colliders up to date with their nodes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/geometry/MeshFactory.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/SphereCollider.h"
#include "support/WorldFixture.h"

namespace {
class RaycastTest : public WorldFixture {
 protected:
  // A slab 0.2 thick centred on the Z axis, so a ray from the origin along +Z meets it 0.1 before
  // z: a wall at 6 is hit at 5.9.
  Collider& Wall(const std::string& name, float z, int layer, bool trigger = false) {
    SceneNode& n = Node(name);
    n.SetPosition({0, 0, z});
    n.SetLayer(layer);
    auto& box = n.AddComponent<BoxCollider>();
    box.SetSize({4, 4, 0.2f});
    box.SetTrigger(trigger);
    return box;
  }
};
}  // namespace

TEST_F(RaycastTest, LayerMaskPicksTheNearestColliderOnItsLayers) {
  Collider& near = Wall("near", 2, 3);
  Collider& far = Wall("far", 6, 8);
  Frame();
  auto& physics = world->Physics();
  // Layer 5 holds no collider and the default mask is empty, so both must miss; the mask with 3
  // and 8 sees both walls and has to choose the nearer.
  struct Case {
    LayerMask mask;
    Collider* want;
  } cases[] = {{LayerMask::Everything(), &near},
               {LayerMask::Of({8}), &far},
               {LayerMask::Of({3, 8}), &near},
               {LayerMask::Of({5}), nullptr},
               {LayerMask{}, nullptr}};
  for (const auto& c : cases) {
    RaycastHit hit;
    const bool got = physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY, c.mask);
    EXPECT_EQ(got, c.want != nullptr) << c.mask.value;
    if (got) {
      EXPECT_EQ(hit.collider, c.want) << c.mask.value;
    }
  }
  RaycastHit hit;
  // The direction is 5 long on purpose. The distance must still come out in world units, 5.9, and
  // not as a multiple of the direction, which would be 1.18.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 5}, hit, INFINITY, LayerMask::Of({8})));
  EXPECT_NEAR(hit.distance, 5.9f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 5.9f, 1e-3f);
  // The normal points back toward the ray's origin.
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

TEST_F(RaycastTest, LengthLimitTriggersAndCollisionMatrixAreRespected) {
  Collider& trigger = Wall("trigger", 2, 0, true);
  Collider& wall = Wall("wall", 6, 0);
  // Colliders that interact with nothing still answer ray casts on their layer.
  world->Physics().SetLayerCollision(0, 0, false);
  Frame();
  auto& physics = world->Physics();
  RaycastHit hit;
  // The trigger's face is at 1.9 and the wall's at 5.9: a length of 1.5 reaches neither, 3.0
  // reaches the trigger alone.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 1.5f));
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 3.0f));
  EXPECT_EQ(hit.collider, &trigger);
  // Triggers are reported unless the caller asks to ignore them, as the cast above shows; here the
  // ray passes through to the wall.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY, LayerMask::Everything(),
                              TriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, &wall);
  EXPECT_EQ(physics.RaycastAll({0, 0, 0}, {0, 0, 1}).size(), 2u);
}

TEST_F(RaycastTest, CollidersFollowTheirNodes) {
  SceneNode& n = Node("ball");
  n.AddComponent<SphereCollider>().SetRadius(0.5f);
  n.SetPosition({0, 0, 10});
  Frame();
  RaycastHit hit;
  ASSERT_TRUE(world->Physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  n.SetPosition({3, 0, 10});
  Frame();
  // With radius 0.5 at x = 3 the ball is well clear of the Z axis, so a hit could only come from
  // its old place.
  EXPECT_FALSE(world->Physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

// The step places again only colliders whose node moved; a node moves as well when an ancestor
// does, or when it is put under another parent, and the collider must follow each time.
TEST_F(RaycastTest, CollidersFollowMovesOfTheirAncestors) {
  SceneNode& root = Node("root");
  SceneNode& mid = Node("mid", &root);
  SceneNode& ball = Node("ball", &mid);
  ball.AddComponent<SphereCollider>().SetRadius(0.5f);
  SceneNode& elsewhere = Node("elsewhere");
  elsewhere.SetPosition({0, 0, 20});
  // The moves build on one another, so their order matters. With the root at 10 and mid at -4 the
  // ball sits at 6 and is hit at 5.5. Turning the root by 90 degrees swings that offset onto the X
  // axis, off the ray. Under the new parent mid keeps its local -4, which puts the ball at 16 and
  // then at 26.
  struct Case {
    const char* name;
    std::function<void()> move;
    float distance;  // along +Z from the origin; 0: missed
  } cases[] = {
      {"root moves", [&] { root.SetPosition({0, 0, 10}); }, 9.5f},
      {"nothing moves", [] {}, 9.5f},
      {"mid moves", [&] { mid.SetLocalPosition({0, 0, -4}); }, 5.5f},
      {"root turns", [&] { root.SetLocalEulerAngles({0, 90, 0}); }, 0.0f},
      {"root turns back", [&] { root.SetLocalEulerAngles({0, 0, 0}); }, 5.5f},
      {"mid goes under another parent", [&] { mid.SetParent(&elsewhere, false); }, 15.5f},
      {"the new parent moves", [&] { elsewhere.SetPosition({0, 0, 30}); }, 25.5f},
  };
  for (const Case& k : cases) {
    k.move();
    Frame();
    RaycastHit hit;
    const bool got = world->Physics().Raycast({0, 0, 0}, {0, 0, 1}, hit);
    EXPECT_EQ(got, k.distance > 0) << k.name;
    if (got) {
      EXPECT_NEAR(hit.distance, k.distance, 1e-3f) << k.name;
    }
  }
}

// The roller's axis runs along X, so scaling X changes its width and leaves its radius alone. The
// ray comes from +X and should meet the end face at half the width: 0.5, 0.6, then 1.25.
TEST_F(RaycastTest, GrowingMeshColliderIsHitAtItsNewWidth) {
  SceneNode& body = Node("body");
  body.SetLayer(8);
  auto& mc = body.AddComponent<MeshCollider>();
  mc.SetMesh(std::make_shared<Mesh>(mesh_factory::Roller(0.5f, 1.0f)));
  mc.SetConvex(true);
  mc.SetTrigger(true);
  auto& physics = world->Physics();
  for (float sx : {1.0f, 1.2f, 2.5f}) {
    body.SetLocalScale({sx, 1, 1});
    Frame();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({10, 0, 0}, {-1, 0, 0}, hit, INFINITY, LayerMask::Of({8})));
    EXPECT_NEAR(hit.point.x, 0.5f * sx, 0.02f) << sx;
    EXPECT_NEAR(mc.WorldBounds().Size().x, sx, 0.03f) << sx;
  }
}
