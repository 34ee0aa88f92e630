/*
 * Checks the render components as values, without drawing anything: the world bounds of a
 * renderer, the blend shape weights of a skinned mesh, the points of a trail and the life of a
 * particle effect. Each test builds nodes through the fixture, adds a component and reads its
 * state back. Bounds and weights are expected to follow a change at once, while trails and running
 * particles change only as the fixture steps frames.
 */
#include <gtest/gtest.h>

#include "core/geometry/MeshFactory.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"
#include "support/WorldFixture.h"

namespace {
class RenderModelTest : public WorldFixture {};
}  // namespace

TEST_F(RenderModelTest, RendererBoundsFollowNodeAndMeshRevisionMovesOnEveryChange) {
  SceneNode& n = Node("body");
  auto& r = n.AddComponent<Renderer>();
  EXPECT_TRUE(r.WorldBounds().IsEmpty());
  auto mesh = std::make_shared<Mesh>(mesh_factory::Box({2, 1, 1}));
  const auto rev0 = r.MeshRevision();
  r.SetMesh(mesh);
  EXPECT_GT(r.MeshRevision(), rev0);
  // The box is 2 wide, so scaled by 1.5 it reaches 1.5 to each side of x = 1, from -0.5 to 2.5.
  n.SetPosition({1, 0, 0});
  n.SetLocalScale({1.5f, 1, 1});
  Bounds b = r.WorldBounds();
  EXPECT_NEAR(b.min.x, -0.5f, 1e-5f);
  EXPECT_NEAR(b.max.x, 2.5f, 1e-5f);
  // Edited in place: the bounds and the revision follow once told.
  for (auto& p : mesh->positions) p.x *= 2;
  const auto rev1 = r.MeshRevision();
  r.MeshChanged();
  EXPECT_GT(r.MeshRevision(), rev1);
  // The doubled mesh is 4 wide, and the node's scale of 1.5 makes that 6.
  EXPECT_NEAR(r.WorldBounds().Size().x, 6.0f, 1e-5f);
}

TEST_F(RenderModelTest, RendererBoundsKeptBetweenReadsFollowAncestorsAndMeshSwaps) {
  SceneNode& holder = Node("holder");
  SceneNode& body = Node("body", &holder);
  auto& r = body.AddComponent<Renderer>();
  r.SetMesh(std::make_shared<Mesh>(mesh_factory::Box({2, 1, 1})));
  EXPECT_NEAR(r.WorldBounds().Center().x, 0.0f, 1e-5f);
  // Moved, turned and scaled through the parent after a read: every later read follows.
  holder.SetPosition({3, 0, 0});
  EXPECT_NEAR(r.WorldBounds().Center().x, 3.0f, 1e-5f);
  // A quarter turn about y lays the box's depth of 1 along world x. The scale of 3 on z that
  // follows then shows up in the same world extent.
  holder.SetLocalEulerAngles({0, 90, 0});
  EXPECT_NEAR(r.WorldBounds().Size().x, 1.0f, 1e-5f);
  holder.SetLocalScale({1, 1, 3});
  EXPECT_NEAR(r.WorldBounds().Size().x, 3.0f, 1e-5f);
  // With false the body keeps its local pose, so it loses the parent's turn and scale and is 2
  // wide again.
  body.SetParent(nullptr, false);
  EXPECT_NEAR(r.WorldBounds().Size().x, 2.0f, 1e-5f);
  r.SetMesh(std::make_shared<Mesh>(mesh_factory::Box({4, 1, 1})));
  EXPECT_NEAR(r.WorldBounds().Size().x, 4.0f, 1e-5f);
  r.SetMesh(nullptr);
  EXPECT_TRUE(r.WorldBounds().IsEmpty());
}

TEST_F(RenderModelTest, SkinnedMeshWeightsByIndexAndNameDeformTheMesh) {
  auto& s = Node("stick").AddComponent<SkinnedMesh>();
  Mesh m = mesh_factory::Cylinder(0.1f, 1, 6);
  BlendShape grow{"Grow", {}};
  // Each vertex moves by its own height, so full weight doubles y. The cylinder is 1 high around
  // the origin, and its top goes from 0.5 to 1.
  for (const Vec3& p : m.positions) grow.deltaPositions.push_back(Vec3(0, p.y, 0));
  m.blendShapes.push_back(grow);
  s.SetMesh(std::make_shared<Mesh>(m));
  EXPECT_EQ(s.BlendShapeCount(), 1);
  EXPECT_EQ(s.BlendShapeIndex("Grow"), 0);
  EXPECT_EQ(s.BlendShapeIndex("Nope"), -1);
  const auto rev = s.WeightsRevision();
  s.SetBlendShapeWeight("Grow", 45);
  EXPECT_FLOAT_EQ(s.GetBlendShapeWeight(0), 45);
  EXPECT_GT(s.WeightsRevision(), rev);
  s.SetBlendShapeWeight(3, 10);  // no such shape: ignored
  EXPECT_FLOAT_EQ(s.GetBlendShapeWeight(3), 0);
  s.SetBlendShapeWeight(0, 100);
  float top = -1e9f;
  for (const Vec3& p : s.DeformedPositions()) top = std::max(top, p.y);
  EXPECT_NEAR(top, 1.0f, 1e-5f);  // twice the height at full weight
}

TEST_F(RenderModelTest, TrailRecordsWhileEmittingAndForgetsOldPoints) {
  SceneNode& n = Node("trail");
  auto& t = n.AddComponent<TrailEffect>();
  t.SetEmitting(false);
  t.SetStartWidth(2.5f);
  for (int i = 0; i < 10; ++i) {
    n.SetPosition({0, 0, 0.5f * static_cast<float>(i)});
    Frame();
  }
  EXPECT_TRUE(t.Points().empty());
  t.SetEmitting(true);
  for (int i = 0; i < 30; ++i) {
    n.SetPosition(n.Position() + Vec3(0, 0, 0.5f));
    Frame();
  }
  // One point per frame; the count holds only while the trail's time is longer than these 30
  // frames.
  EXPECT_EQ(t.Points().size(), 30u);
  EXPECT_FLOAT_EQ(t.WidthAt(0), 2.5f);
  EXPECT_FLOAT_EQ(t.WidthAt(t.Time()), t.EndWidth());
  t.SetEmitting(false);
  RunFor(t.Time() + 0.1f);
  EXPECT_TRUE(t.Points().empty());
}

TEST_F(RenderModelTest, ParticleEffectPlaysStopsAndEndsOnItsOwn) {
  SceneNode& n = Node("fx");
  n.SetPosition({1, 2, 3});
  auto& fx = n.AddComponent<ParticleEffect>();
  Frame();
  EXPECT_FALSE(fx.IsPlaying());
  fx.Play();
  EXPECT_TRUE(fx.IsPlaying());
  // The whole burst exists as soon as Play returns, before a frame has moved it.
  EXPECT_EQ(fx.Particles().size(), 20u);
  EXPECT_EQ(fx.Particles()[0].position, Vec3(1, 2, 3));
  Frame(5);
  EXPECT_NE(fx.Particles()[0].position, Vec3(1, 2, 3));
  // The last particle can be gone after 0.5 + 0.6 = 1.1 s, so 1.5 s leaves a margin.
  RunFor(1.5f);  // duration 0.5 s, lifetime 0.6 s
  EXPECT_FALSE(fx.IsPlaying());
  EXPECT_TRUE(fx.Particles().empty());
  fx.Play();
  fx.Stop(true);
  EXPECT_FALSE(fx.IsPlaying());
  // The play that was cut short counts too.
  EXPECT_EQ(fx.PlayCount(), 2);
}
