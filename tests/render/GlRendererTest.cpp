#include "render/GlRenderer.h"

#include <gtest/gtest.h>

#include "core/ui/Canvas.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"
#include "render/GlTestContext.h"
#include "render/PngImage.h"
#include "core/ui/UiFixture.h"

namespace {

constexpr int kWidth = 180;   // a quarter of the design canvas
constexpr int kHeight = 320;

class GlRendererTest : public UiFixture, public ::testing::WithParamInterface<GlTestContext::Kind> {
 protected:
  // An element of one plain colour whose rectangle is [min, min + size] in canvas pixels.
  ImageView& Filled(const std::string& name, Vec2 min, Vec2 size, Color color, SceneNode* parent = nullptr) {
    auto& image = *Element(name, min, size, parent).GetComponent<ImageView>();
    image.SetColor(color);
    return image;
  }
  PngImage Render() {
    GlRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Init({}, error)) << error;
    renderer.Draw(*world, kWidth, kHeight);
    return PngImage::FromGl(kWidth, kHeight, GlRenderer::ReadPixels(kWidth, kHeight));
  }
};

}  // namespace

// Both dialects: the shaders are written once and must build as GLSL 3.30 and GLSL ES 3.00.
TEST_P(GlRendererTest, DrawsImagesFillsFadesAndTextOfTheCanvasScaledToTheTarget) {
  GlTestContext context(GetParam(), kWidth, kHeight);
  ASSERT_TRUE(context.Ok()) << context.Error();
  canvas.SetScreenSize({kWidth, kHeight});
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), white(1, 1, 1, 1), clear(0, 0, 0, 0);
  // A red square at canvas (80, 80)-(240, 240): screen (20, 20)-(60, 60).
  Filled("Red", {80, 80}, {160, 160}, red);
  // A green bar filled to 25 % from the left: screen x 100..110 of 100..140.
  ImageView& bar = Filled("Bar", {400, 80}, {160, 160}, green);
  bar.SetType(ImageType::Filled);
  bar.SetFillAmount(0.25f);
  // A faded-out group: its red child must not show.
  SceneNode& faded = Filled("Faded", {0, 800}, {720, 400}, clear).Node();
  faded.AddComponent<FadeGroup>().SetAlpha(0.0f);
  Filled("Hidden", {0, 800}, {720, 400}, red, &faded);
  // White text in the middle band.
  auto& label = Filled("Label", {0, 500}, {720, 200}, clear).Node().AddComponent<TextLabel>();
  label.SetText("LEVEL 7");
  label.SetFontSize(120);
  label.SetColor(white);

  const PngImage img = Render();
  EXPECT_EQ(img.Count(Vec3(red), 0.02f, 22, 22, 58, 58), 36 * 36);
  EXPECT_EQ(img.Count(Vec3(red), 0.02f, 62, 20, 90, 60), 0);
  EXPECT_EQ(img.Count(Vec3(green), 0.02f, 101, 22, 109, 58), 8 * 36);
  EXPECT_EQ(img.Count(Vec3(green), 0.02f, 112, 20, 140, 60), 0);
  EXPECT_EQ(img.Count(Vec3(red), 0.02f, 0, 200, kWidth, kHeight), 0);
  // The text: white glyph pixels inside its band, none far outside it.
  EXPECT_GT(img.Count(Vec3(white), 0.1f, 0, 125, kWidth, 175), 150);
  EXPECT_EQ(img.Count(Vec3(white), 0.1f, 0, 180, kWidth, 200), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialects, GlRendererTest,
                         ::testing::Values(GlTestContext::Kind::Core33, GlTestContext::Kind::Es30),
                         [](const auto& info) { return GlTestContext::Name(info.param); });
