// What a player sees: the packaged game drawn through SDL's offscreen driver and Mesa's
// software renderer, checked by what must be on screen rather than pixel for pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/WindowRunner.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/render/Renderer.h"
#include "core/ui/Canvas.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"
#include "render/PngImage.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never a developer's real display or speakers.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    char tmpl[] = "/tmp/rollrun_shot_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    options_.prefsPath = (dir_ / "prefs.db").string();
    options_.dataDir = ROLLRUN_DATA_DIR;
    options_.screenshotFile = (dir_ / "shot.png").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every label a player can read: active, with text, not faded out.
  static std::vector<const TextLabel*> VisibleLabels(World& world) {
    std::vector<const TextLabel*> labels;
    for (const auto& scene : world.AllScenes())
      for (const auto& root : scene->Roots()) {
        std::vector<TextLabel*> found;
        root->GetComponentsInChildren(found);
        for (const TextLabel* l : found)
          if (l->IsActiveAndEnabled() && !l->Text().empty() && l->GetColor().a * FadeGroup::AlphaAt(l->Node()) > 0.5f)
            labels.push_back(l);
      }
    return labels;
  }

  fs::path dir_;
  Options options_;
  std::ostringstream err_;
};

}  // namespace

TEST_F(ScreenshotTest, TheMainSceneShowsItsSkyAndEveryVisibleLabelsText) {
  options_.screenshotAt = 1.0;
  App app(options_, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  ASSERT_EQ(WindowRunner::Run(app, std::nullopt, err_), 0) << err_.str();
  World& world = app.GetWorld();
  EXPECT_NEAR(world.GetTime().TimeSinceStart(), 1.0, 1.0 / 60.0);

  const PngImage img = PngImage::Read(options_.screenshotFile);
  ASSERT_FALSE(img.Empty());
  EXPECT_EQ(img.width, WindowRunner::kWidth);
  EXPECT_EQ(img.height, WindowRunner::kHeight);
  EXPECT_GT(img.DistinctColours(), 8u) << "a blank frame";

  const std::vector<const TextLabel*> labels = VisibleLabels(world);
  ASSERT_FALSE(labels.empty());
  for (const TextLabel* label : labels) {
    const float scale = label->Node().GetComponentInParent<Canvas>()->ScaleFactor();
    const Rect r = label->Node().GetComponent<RectNode>()->ScreenRect();
    const int x0 = static_cast<int>(r.min.x * scale), y0 = static_cast<int>(r.min.y * scale);
    const int x1 = static_cast<int>(r.max.x * scale), y1 = static_cast<int>(r.max.y * scale);
    // Glyph strokes in the label's colour: a few per letter at the least.
    const int strokes = img.Count(Vec3(label->GetColor()), 0.08f, x0, y0, x1, y1);
    EXPECT_GT(strokes, 8 * static_cast<int>(label->Text().size())) << "'" << label->Text() << "' is not drawn";
  }
}

TEST_F(ScreenshotTest, TheFirstLevelShowsTheRollerInItsColourInTheLowerHalf) {
  options_.screenshotAt = 2.0;
  App app(options_, err_);
  ASSERT_EQ(app.Start(), 0) << err_.str();
  ASSERT_EQ(WindowRunner::Run(app, std::nullopt, err_), 0) << err_.str();
  SceneNode* roller = app.GetWorld().FindWithTag("Roller");
  const Renderer* body = roller != nullptr ? roller->GetComponentInChildren<Renderer>() : nullptr;
  ASSERT_NE(body, nullptr) << "the packaged first level has no roller to look for";

  const PngImage img = PngImage::Read(options_.screenshotFile);
  ASSERT_FALSE(img.Empty());
  // Lit from any side the body keeps its hue; a generous tolerance takes the shading.
  const Vec3 colour(body->GetColor());
  const int lower = img.Count(colour, 0.25f, 0, 0, img.width, img.height / 2);
  EXPECT_GT(lower, img.width * img.height / 400) << "the roller is not in the lower half";
}
