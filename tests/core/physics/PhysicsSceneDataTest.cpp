/*
 * Loads scene files from the physics test data and checks the result in two ways. The good level
 * is compared with its expected component values and then run, so that falling, a wired trigger
 * listener and an animator trigger are seen to work from data alone. The broken files each hold
 * one mistake, and the load must fail with the exact file, place and reason. Both groups share a
 * fixture that prepares the world's type registry and data directory before any load.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CoreTypes.h"
#include "core/Scene.h"
#include "core/animation/Animator.h"
#include "core/animation/ColorChangeState.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/CharacterMover.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "support/WorldFixture.h"

namespace {
std::string PhysicsDataDir() { return std::string(ROLLRUN_TEST_DATA_DIR) + "/physics"; }

class PhysicsSceneDataTest : public WorldFixture {
 protected:
  // The world is used straight away without calling a base SetUp, so WorldFixture must have
  // created it by the time this runs. Types and data directory have to be in place before a test
  // loads its scene.
  void SetUp() override {
    RegisterCoreTypes(world->Types());
    world->Scenes().SetDataDir(PhysicsDataDir());
    world->GetServices().Log().SetEcho(false);
  }
};
}  // namespace

TEST_F(PhysicsSceneDataTest, LevelSetsShapesBodiesMeshesAndEffects) {
  auto r = world->Scenes().LoadSceneFileNow("level.json");
  // Has to stop the test on failure, because the result is dereferenced on the next line.
  ASSERT_TRUE(r) << r.error;
  Scene& s = *r;
  SceneNode* body = s.FindRoot("Body");
  ASSERT_NE(body, nullptr);
  auto* mc = body->GetComponent<MeshCollider>();
  auto* rend = body->GetComponent<Renderer>();
  ASSERT_TRUE(mc && rend);
  EXPECT_TRUE(mc->Convex());
  EXPECT_TRUE(mc->IsTrigger());
  EXPECT_EQ(mc->SharedMesh(), rend->SharedMesh());  // follows the renderer's mesh
  // Measured in world space, so the node's scale counts as well as the mesh's own size.
  EXPECT_NEAR(rend->WorldBounds().Size().x, 2.5f, 1e-4f);
  EXPECT_GT(rend->SharedMesh()->TriangleCount(), 1800u);

  auto* stick = s.FindRoot("Stick")->GetComponent<SkinnedMesh>();
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->BlendShapeIndex("Stretch"), 0);
  EXPECT_FLOAT_EQ(stick->GetBlendShapeWeight(0), 25.0f);

  SceneNode* bin = s.FindRoot("Bin");
  auto* rb = bin->GetComponent<RigidBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
  auto* player = s.FindRoot("Player")->GetComponent<CharacterMover>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->CollisionMask(), LayerMask::Of({8}));
  EXPECT_FALSE(s.FindRoot("Player")->GetComponent<TrailEffect>()->Emitting());

  // The bin falls onto the ground; the coin's wired listener plays its effect when hit.
  RunFor(1.0f);
  EXPECT_NEAR(bin->Position().y, 0.5f, 0.05f);
  SceneNode* coin = s.FindRoot("Coin");
  auto* fx = coin->GetComponent<ParticleEffect>();
  // The bin has already been falling for a second here, so this shows that neither loading nor
  // running the scene starts the effect; the hit below must do it.
  EXPECT_FALSE(fx->IsPlaying());
  bin->SetPosition({0, 0.5f, 9});
  Frame(2);
  // The bin is still moved by nothing else during these two frames, and a count of 1 shows that
  // the listener ran for the start of the overlap and not once per frame.
  EXPECT_EQ(fx->PlayCount(), 1);
  EXPECT_TRUE(fx->IsPlaying());

  // The animator's "ColorChange" trigger flashes the body's colour and brings it back.
  const Color before = rend->GetColor();
  // The colour is saved before the trigger is set, so the last comparison can demand exactly the
  // same value and not merely a close one.
  body->GetComponent<Animator>()->SetTrigger("ColorChange");
  // Six frames must land inside the flash and the 0.3 seconds after them must outlast it. Changing
  // the length of the flash in the level data can break either half of this check.
  Frame(6);
  EXPECT_TRUE(body->GetComponent<ColorChangeState>()->IsChanging());
  EXPECT_NE(rend->GetColor(), before);
  RunFor(0.3f);
  EXPECT_EQ(rend->GetColor(), before);
  EXPECT_EQ(body->GetComponent<ColorChangeState>()->ChangeCount(), 1);
}

// One broken file and its expected error. The place is a path into the JSON, with array positions
// counted from 0: "/nodes/0/components/1/mass" is the mass of the second component of the first
// node. The file name also becomes the test's name, so it must be unique among the cases and hold
// only letters, digits and underscores.
struct BadPhysicsData {
  const char* file;
  const char* place;
  const char* message;
};

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from the
// GoogleTest base class and a second copy of that base would be ambiguous.
class PhysicsBadDataTest : public PhysicsSceneDataTest,
                           public ::testing::WithParamInterface<BadPhysicsData> {};

TEST_P(PhysicsBadDataTest, FailsTheLoadWithOneLine) {
  const auto& c = GetParam();
  auto r = world->Scenes().LoadSceneFileNow(std::string("broken/") + c.file + ".json");
  ASSERT_FALSE(r);
  // Compares the whole text, so rewording a message in the loader means changing it here too. For
  // negative_mass the part after the directory reads "/broken/negative_mass.json:
  // /nodes/0/components/1/mass: expected a value >= 0, got -1".
  EXPECT_EQ(r.error, PhysicsDataDir() + "/broken/" + c.file + ".json: " + c.place + ": " + c.message);
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
}

// The values sit on or just past a limit where there is one: index 3 with 3 positions (0 to 2 are
// valid), layer 32 after 31, 2 segments where 3 are needed. The closing lambda names each test
// after its file, so one case can be picked with a filter such as "*negative_box".
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsBadDataTest,
    ::testing::Values(
        BadPhysicsData{"negative_box", "/nodes/0/components/0/size",
                       "expected a size >= 0 on every axis, got [1, -2, 1]"},
        BadPhysicsData{"negative_radius", "/nodes/0/components/0/radius", "expected a value >= 0, got -0.5"},
        BadPhysicsData{"negative_mesh_size", "/nodes/0/components/0/mesh/size",
                       "expected a size >= 0 on every axis, got [1, 1, -1]"},
        BadPhysicsData{"negative_mass", "/nodes/0/components/1/mass", "expected a value >= 0, got -1"},
        BadPhysicsData{"empty_mesh", "/nodes/0/components/0/mesh/indices", "the mesh has no triangles"},
        BadPhysicsData{"bad_index", "/nodes/0/components/0/mesh/indices/2", "index 3 is past the 3 positions"},
        BadPhysicsData{"few_segments", "/nodes/0/components/0/mesh/segments", "expected at least 3 segments, got 2"},
        BadPhysicsData{"mesh_kind", "/nodes/0/components/0/mesh/kind",
                       "unknown mesh kind \"torus\" (one of: none, box, cylinder, sphere, capsule, roller, custom)"},
        BadPhysicsData{"mask_layer", "/nodes/0/components/0/collisionMask/1", "expected a layer 0..31, got 32"},
        BadPhysicsData{"node_layer", "/nodes/0/layer", "expected a layer 0..31, got -1"},
        BadPhysicsData{"capsule_axis", "/nodes/0/components/0/direction",
                       "expected an axis 0 (X), 1 (Y) or 2 (Z), got 3"}),
    [](const ::testing::TestParamInfo<BadPhysicsData>& info) { return std::string(info.param.file); });
