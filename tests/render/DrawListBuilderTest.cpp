// What the 3D view asks of the GPU, decided without one: what is left out (behind the camera,
// off screen, lost in the fog, see-through), which renderers share a batch and in which order,
// what each instance carries, and which mesh copies are to be uploaded or let go.
#include <gtest/gtest.h>

#include <functional>

#include "core/camera/Camera.h"
#include "core/geometry/MeshFactory.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "render/drawlist/DrawListBuilder.h"
#include "support/WorldFixture.h"

namespace {

class DrawListBuilderTest : public WorldFixture {
 public:
  // Five units behind the origin, looking down +Z at it, in a 90 × 160 view.
  Camera& MakeCamera() {
    SceneNode& eye = Node("MainCamera");
    eye.SetTag("MainCamera");
    eye.SetPosition({0, 0, -5});
    Camera& camera = eye.AddComponent<Camera>();
    camera.SetPixelSize(90, 160);
    camera.SetBackgroundColor({0, 0, 1, 1});
    return camera;
  }
  Renderer& Box(Vec3 at, float alpha = 1.0f, float size = 1.0f) {
    Renderer& r = Node("Box").AddComponent<Renderer>();
    r.SetMesh(std::make_shared<Mesh>(mesh_factory::Box(Vec3(size))));
    r.SetColor({1, 0, 0, alpha});
    r.Node().SetPosition(at);
    return r;
  }
  const DrawList& Build() {
    Frame();
    builder_.Build(*world, 90, 160, list_);
    return list_;
  }

 protected:
  DrawListBuilder builder_;
  DrawList list_;
};

// A batch as the table states it: its pass, its instances, their x positions.
struct Expected {
  DrawPass pass;
  std::vector<float> xs;
};

constexpr DrawPass O = DrawPass::Opaque;
constexpr DrawPass T = DrawPass::Transparent;

}  // namespace

TEST_F(DrawListBuilderTest, ScenesBecomeTheExpectedBatches) {
  using Self = DrawListBuilderTest;
  const struct {
    const char* scene;
    std::function<void(Self&, Camera&)> build;
    std::vector<Expected> batches;
  } cases[] = {
      {"a box in front", [](Self& t, Camera&) { t.Box({0, 0, 0}); }, {{O, {0}}}},
      {"behind the camera or off to the side",
       [](Self& t, Camera&) {
         t.Box({0, 0, -10});
         t.Box({50, 0, 0});
       },
       {}},
      // The fog is complete 220 m from the eye: a box whose nearest point is nearer is drawn.
      {"the fog's cut-off",
       [](Self& t, Camera&) {
         t.Box({0.1f, 0, 215.4f});  // nearest face 219.9 m away
         t.Box({0.2f, 0, 216.0f});  // 220.5 m
       },
       {{O, {0.1f}}}},
      // A nearer far plane brings the fog in with it, even for what lies inside the view.
      {"the fog's cut-off at a near far plane",
       [](Self& t, Camera& camera) {
         t.Box({0, 40, 90});  // 102 m away, 95 m deep
         camera.SetFarClipPlane(100);
       },
       {}},
      {"the same box at the usual far plane", [](Self& t, Camera&) { t.Box({0, 40, 90}); }, {{O, {0}}}},
      {"renderers of equal meshes together, in the order first met",
       [](Self& t, Camera&) {
         t.Box({-1, 0, 0});
         t.Box({0, 0, 0}, 1.0f, 0.5f);
         t.Box({1, 0, 0});
       },
       {{O, {-1, 1}}, {O, {0}}}},
      // Blending needs the scene order: only neighbours of one mesh share a batch.
      {"see-through after solid, neighbours only",
       [](Self& t, Camera&) {
         t.Box({-2, 0, 0}, 0.5f);
         t.Box({-1, 0, 0}, 0.5f);
         t.Box({0, 0, 0});
         t.Box({1, 0, 0}, 0.5f, 0.5f);
         t.Box({2, 0, 0}, 0.5f);
       },
       {{O, {0}}, {T, {-2, -1}}, {T, {1}}, {T, {2}}}},
      {"nothing for the fully see-through, the hidden and the meshes without triangles",
       [](Self& t, Camera&) {
         t.Box({-1, 0, 0}, 0.0f);
         t.Box({0, 0, 0}).Node().SetActive(false);
         Mesh points = mesh_factory::Box(Vec3(1.0f));
         points.indices.clear();
         t.Box({1, 0, 0}).SetMesh(std::make_shared<Mesh>(points));
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    world = std::make_unique<World>();
    builder_ = DrawListBuilder{};
    c.build(*this, MakeCamera());
    const DrawList& list = Build();
    EXPECT_EQ(list.batches.size(), c.batches.size());
    if (list.batches.size() != c.batches.size()) continue;
    std::size_t next = 0;
    for (std::size_t b = 0; b < c.batches.size(); ++b) {
      const DrawBatch& batch = list.batches[b];
      EXPECT_EQ(batch.pass, c.batches[b].pass) << b;
      EXPECT_EQ(batch.firstInstance, next) << b;
      EXPECT_EQ(batch.trianglesEach, 12u) << b;
      EXPECT_EQ(batch.instanceCount, c.batches[b].xs.size()) << b;
      for (std::size_t i = 0; i < std::min(batch.instanceCount, c.batches[b].xs.size()); ++i)
        EXPECT_FLOAT_EQ(list.instances[next + i].model[3].x, c.batches[b].xs[i]) << b << "," << i;
      next += batch.instanceCount;
    }
    EXPECT_EQ(list.instances.size(), next);
  }
}

TEST_F(DrawListBuilderTest, AnInstanceCarriesItsPlacementAndItsClampedColours) {
  MakeCamera();
  Renderer& r = Box({0.5f, 0, 1});
  r.Node().SetLocalScale({2, 1, 1});
  r.SetColor({2, -1, 0.5f, 1});
  r.SetPattern({SurfacePattern::Kind::Dots, {0, 3, 1, 1}, 6.0f});
  Renderer& plain = Box({-1, 0, 0});
  plain.SetPattern({SurfacePattern::Kind::None, {1, 1, 1, 1}, 4.0f});
  const DrawList& list = Build();
  ASSERT_EQ(list.instances.size(), 2u);
  const DrawInstance& in = list.instances[0];
  EXPECT_EQ(in.model[3], Vec4(0.5f, 0, 1, 1));
  EXPECT_EQ(in.model[0], Vec4(2, 0, 0, 0));
  EXPECT_EQ(in.normalMatrix[0], Vec3(0.5f, 0, 0)) << "normals undo the scale";
  EXPECT_EQ(in.color, Color(1, 0, 0.5f, 1));
  EXPECT_EQ(in.patternColor, Color(0, 1, 1, 1));
  EXPECT_EQ(in.pattern, Vec2(static_cast<float>(SurfacePattern::Kind::Dots), 6.0f));
  EXPECT_EQ(list.instances[1].patternColor, Color(0.0f)) << "no pattern, no pattern colour";
  EXPECT_TRUE(list.hasView);
  EXPECT_EQ(list.background, Color(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(list.fogEnd, 220.0f);
}

TEST_F(DrawListBuilderTest, MeshCopiesAreUploadedWhenNewOrChangedAndReleasedWhenNoneHoldsThem) {
  MakeCamera();
  Renderer& a = Box({-1, 0, 0});
  Renderer& b = Box({1, 0, 0});
  EXPECT_EQ(Build().uploads.size(), 1u) << "equal meshes share one copy";
  const MeshId first = list_.batches.at(0).mesh;
  EXPECT_TRUE(Build().uploads.empty());

  a.SetMesh(std::make_shared<Mesh>(mesh_factory::Box(Vec3(0.5f))));
  ASSERT_EQ(Build().uploads.size(), 1u);
  EXPECT_TRUE(list_.released.empty()) << "the other box still holds the first copy";
  b.SetMesh(std::make_shared<Mesh>(mesh_factory::Box(Vec3(0.5f))));
  EXPECT_TRUE(Build().uploads.empty());
  EXPECT_EQ(list_.released, std::vector<MeshId>{first});

  // A deforming mesh has its own copy, filled again under the same id as its weights move.
  Mesh mesh = mesh_factory::Box(Vec3(0.5f));
  mesh.blendShapes.push_back(BlendShape{"Wide", std::vector<Vec3>(mesh.positions.size(), Vec3(1, 0, 0))});
  SkinnedMesh& skinned = Node("Skinned").AddComponent<SkinnedMesh>();
  skinned.SetMesh(std::make_shared<Mesh>(mesh));
  ASSERT_EQ(Build().uploads.size(), 1u);
  const MeshContent* own = list_.uploads[0];
  EXPECT_TRUE(own->dynamic);
  skinned.SetBlendShapeWeight("Wide", 100);
  ASSERT_EQ(Build().uploads.size(), 1u);
  EXPECT_EQ(list_.uploads[0]->id, own->id);
  EXPECT_FLOAT_EQ(list_.uploads[0]->vertices[0], mesh.positions[0].x + 1.0f);
  EXPECT_EQ(builder_.Uploads(), 4u);

  // Out of the view long enough, renderers are forgotten and their copies let go.
  a.Node().SetActive(false);
  b.Node().SetActive(false);
  skinned.Node().SetActive(false);
  std::vector<MeshId> released;
  for (int i = 0; i < 130; ++i) {
    Build();
    released.insert(released.end(), list_.released.begin(), list_.released.end());
  }
  EXPECT_EQ(released.size(), 2u);
}

TEST_F(DrawListBuilderTest, WithoutACameraOnlyTheClearIsLeft) {
  Box({0, 0, 0});
  const DrawList& list = Build();
  EXPECT_FALSE(list.hasView);
  EXPECT_TRUE(list.batches.empty());
  EXPECT_EQ(list.background, Color(0, 0, 0, 1));
}
