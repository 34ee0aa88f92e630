// The 3D part of a frame, drawn through the offscreen driver: a player must see the meshes in
// their colours, blend shapes, trails and particles; meshes go to the GPU only when changed.
#include <gtest/gtest.h>

#include "core/camera/Camera.h"
#include "core/geometry/MeshFactory.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"
#include "render/GlRenderer.h"
#include "render/GlTestContext.h"
#include "render/PngImage.h"
#include "support/WorldFixture.h"

namespace {

constexpr int kPainterWidth = 90;
constexpr int kPainterHeight = 160;

// Every case runs in both dialects the renderer ships: OpenGL 3.3 core and OpenGL ES 3.0.
class ScenePainterTest : public WorldFixture, public ::testing::WithParamInterface<GlTestContext::Kind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context_.Ok()) << context_.Error();
    std::string error;
    ASSERT_TRUE(renderer_.Init({}, error)) << error;
    // Five units behind the origin, looking down +Z at it.
    SceneNode& eye = Node("MainCamera");
    eye.SetTag("MainCamera");
    eye.SetPosition({0, 0, -5});
    Camera& camera = eye.AddComponent<Camera>();
    camera.SetPixelSize(kPainterWidth, kPainterHeight);
    camera.SetBackgroundColor({0, 0, 1, 1});
  }
  PngImage Draw() {
    renderer_.Draw(*world, kPainterWidth, kPainterHeight);
    return PngImage::FromGl(kPainterWidth, kPainterHeight, GlRenderer::ReadPixels(kPainterWidth, kPainterHeight));
  }
  Renderer& Box(const Color& color, Vec3 size = Vec3(1.0f)) {
    Renderer& r = Node("Box").AddComponent<Renderer>();
    r.SetMesh(std::make_shared<Mesh>(mesh_factory::Box(size)));
    r.SetColor(color);
    return r;
  }
  // Pixels whose red channel clearly leads: a red object lit from any side.
  static int Reddish(const PngImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const Color c = img.At(x, y);
        n += c.r > 0.25f && c.g < 0.5f * c.r && c.b < 0.5f * c.r;
      }
    return n;
  }

  GlTestContext context_{GetParam(), kPainterWidth, kPainterHeight};
  GlRenderer renderer_;
};

}  // namespace

TEST_P(ScenePainterTest, AMeshShowsInItsLitColourOverTheCamerasBackground) {
  Box({1, 0, 0, 1});
  Frame();
  const PngImage img = Draw();
  const Color middle = img.At(kPainterWidth / 2, kPainterHeight / 2);
  EXPECT_GT(middle.r, 0.3f);
  EXPECT_LT(middle.g, 0.1f);
  EXPECT_LT(middle.b, 0.1f);
  EXPECT_EQ(img.Count({0, 0, 1}, 0.02f, 0, 0, 5, 5), 25) << "background in the corner";
}

TEST_P(ScenePainterTest, MeshesUploadOnceAndAgainOnlyWhenTheirRevisionOrWeightsMove) {
  Renderer& box = Box({1, 0, 0, 1});
  Frame();
  Draw();
  Draw();
  EXPECT_EQ(renderer_.MeshUploads(), 1u);
  const int before = Reddish(Draw());
  // A cut replaces the mesh: a narrower body is drawn from then on.
  box.SetMesh(std::make_shared<Mesh>(mesh_factory::Box({0.5f, 1, 1})));
  const int narrower = Reddish(Draw());
  EXPECT_EQ(renderer_.MeshUploads(), 2u);
  EXPECT_LT(narrower, before * 3 / 4);
  // Another renderer of an equal mesh draws from the same GPU copy.
  Renderer& twin = Box({0, 1, 0, 1}, {0.5f, 1, 1});
  twin.Node().SetPosition({0, 2, 0});
  Draw();
  EXPECT_EQ(renderer_.MeshUploads(), 2u);
  box.SharedMesh()->positions[0].x -= 0.1f;  // edited in place
  box.MeshChanged();
  Draw();
  EXPECT_EQ(renderer_.MeshUploads(), 3u);

  box.Node().SetActive(false);
  EXPECT_EQ(Reddish(Draw()), 0);
}

TEST_P(ScenePainterTest, RenderersOfOneMeshAreDrawnTogetherEachInItsOwnPlaceAndColour) {
  const Color colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    Renderer& r = Box(colors[i], Vec3(0.8f));
    r.Node().SetPosition({0, 1.5f * static_cast<float>(i - 1), 0});
  }
  Frame();
  const PngImage img = Draw();
  EXPECT_EQ(renderer_.LastFrame().drawCalls, 1u);
  EXPECT_EQ(renderer_.LastFrame().triangles, 3u * 12u);
  // Bottom to top: red, green, yellow (the camera looks down +Z, so +Y is up on screen).
  const int x = kPainterWidth / 2;
  const int ys[3] = {kPainterHeight / 2 - 44, kPainterHeight / 2, kPainterHeight / 2 + 44};
  for (int i = 0; i < 3; ++i) {
    const Color c = img.At(x, ys[i]);
    SCOPED_TRACE(i);
    EXPECT_EQ(c.r > 0.3f, colors[i].r > 0.5f) << c.r;
    EXPECT_EQ(c.g > 0.3f, colors[i].g > 0.5f) << c.g;
    EXPECT_LT(c.b, 0.1f);
  }
}

TEST_P(ScenePainterTest, WhatIsBehindTheCameraOrLostInTheFogIsNotSentToTheGl) {
  Renderer& behind = Box({1, 0, 0, 1});
  behind.Node().SetPosition({0, 0, -10});
  Renderer& far = Box({1, 0, 0, 1});
  far.Node().SetPosition({0, 0, 400});  // well past the distance where the fog is complete
  Frame();
  PngImage img = Draw();
  EXPECT_EQ(renderer_.LastFrame().triangles, 0u);
  EXPECT_EQ(img.Count({0, 0, 1}, 0.02f, 0, 0, kPainterWidth, kPainterHeight), kPainterWidth * kPainterHeight) << "background only";

  far.Node().SetPosition({0, 0, 0});
  Frame();
  img = Draw();
  EXPECT_EQ(renderer_.LastFrame().triangles, 12u);
  EXPECT_GT(Reddish(img), 0);
}

TEST_P(ScenePainterTest, BlendShapeWeightsDeformTheDrawnMesh) {
  Mesh mesh = mesh_factory::Box(Vec3(0.5f));
  BlendShape wide{"Wide", {}};
  for (const Vec3& p : mesh.positions) wide.deltaPositions.push_back(Vec3(p.x, 0, 0));  // doubles the width at 100
  mesh.blendShapes.push_back(wide);
  SkinnedMesh& skinned = Node("Skinned").AddComponent<SkinnedMesh>();
  skinned.SetMesh(std::make_shared<Mesh>(mesh));
  skinned.SetColor({1, 0, 0, 1});
  Frame();
  const int narrow = Reddish(Draw());
  skinned.SetBlendShapeWeight("Wide", 100);
  const int widened = Reddish(Draw());
  EXPECT_GT(widened, narrow * 3 / 2);
  EXPECT_EQ(renderer_.MeshUploads(), 2u);
}

TEST_P(ScenePainterTest, TrailsAndParticlesAreDrawnOverTheScene) {
  SceneNode& mover = Node("Mover");
  TrailEffect& trail = mover.AddComponent<TrailEffect>();
  trail.SetStartWidth(0.6f);
  trail.SetEndWidth(0.6f);
  for (int i = 0; i < 10; ++i) {
    mover.SetPosition({-1.5f + 0.3f * static_cast<float>(i), -1.5f, 0});
    Frame();
  }
  ASSERT_GE(trail.Points().size(), 2u);
  PngImage img = Draw();
  EXPECT_GT(img.Count({1, 1, 1}, 0.3f, 0, 0, kPainterWidth, kPainterHeight / 2), 50) << "a white ribbon in the lower half";

  trail.SetEmitting(false);
  trail.Clear();
  SceneNode& burst = Node("Burst");
  burst.SetPosition({0, 1, 0});
  burst.AddComponent<ParticleEffect>().Play();
  Frame();
  img = Draw();
  EXPECT_GT(img.Count({1, 1, 1}, 0.35f, 0, kPainterHeight / 2, kPainterWidth, kPainterHeight), 5) << "white particles above the middle";
}

INSTANTIATE_TEST_SUITE_P(Dialects, ScenePainterTest,
                         ::testing::Values(GlTestContext::Kind::Core33, GlTestContext::Kind::Es30),
                         [](const auto& info) { return GlTestContext::Name(info.param); });
