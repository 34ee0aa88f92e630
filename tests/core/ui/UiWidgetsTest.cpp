/*
 * Checks UI components on a live world from two sides. One test builds an image and nested fade
 * groups in code and reads back the values they keep; the other loads ui/overlay.json, so
 * components, layout and button wiring come from data. The second registers the component types
 * and sets the data directory before loading, and shows the hidden panel before measuring or
 * tapping it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "core/Scene.h"
#include "core/camera/Camera.h"
#include "core/camera/CoreCameraTypes.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/ui/CoreUiTypes.h"
#include "core/ui/TextLabel.h"

using UiWidgetsTest = UiFixture;

TEST_F(UiWidgetsTest, FillAmountAndGroupAlphaStayInRange) {
  auto& image = *Element("bar", {0, 0}, {100, 10}).GetComponent<ImageView>();
  // Pairs of input and expected result: 0.4 is kept, -1 is raised to 0, 3 is cut to 1, and NaN
  // reads back as 0.
  const float cases[][2] = {{0.4f, 0.4f}, {-1, 0}, {3, 1}, {NAN, 0}};
  for (auto& c : cases) {
    image.SetFillAmount(c[0]);
    EXPECT_EQ(image.FillAmount(), c[1]) << c[0];
  }
  SceneNode& outer = Node("outer", &canvasNode);
  SceneNode& inner = Node("inner", &outer);
  outer.AddComponent<FadeGroup>().SetAlpha(0.5f);
  auto& innerGroup = inner.AddComponent<FadeGroup>();
  innerGroup.SetAlpha(1.5f);
  EXPECT_EQ(innerGroup.Alpha(), 1.0f);
  innerGroup.SetAlpha(0.5f);
  // Outer 0.5 times inner 0.5 gives 0.25; a disabled group drops out of the product, which leaves
  // outer's 0.5.
  EXPECT_FLOAT_EQ(FadeGroup::AlphaAt(inner), 0.25f) << "nested groups multiply";
  innerGroup.SetEnabled(false);
  EXPECT_FLOAT_EQ(FadeGroup::AlphaAt(inner), 0.5f);
}

TEST_F(UiWidgetsTest, SceneDataBuildsAWiredOverlay) {
  RegisterCoreUiTypes(world->Types());
  RegisterCoreCameraTypes(world->Types());
  world->Scenes().SetDataDir(ROLLRUN_TEST_DATA_DIR);
  auto scene = world->Scenes().LoadSceneFileNow("ui/overlay.json");
  ASSERT_TRUE(scene) << scene.error;

  SceneNode* root = scene->FindRoot("Canvas");
  ASSERT_NE(root, nullptr);
  SceneNode* panel = root->Find("Panel");
  SceneNode* play = root->Find("Panel/Play");
  ASSERT_TRUE(panel && play);
  auto* button = play->GetComponent<ButtonView>();
  auto* other = root->Find("Other")->GetComponent<ButtonView>();
  auto* image = play->GetComponent<ImageView>();
  auto* label = play->Find("Label")->GetComponent<TextLabel>();
  EXPECT_EQ(image->GetSprite(), "sprites/button.png");
  EXPECT_EQ(image->Type(), ImageType::Filled);
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
  EXPECT_EQ(label->Text(), "PLAY");
  EXPECT_EQ(label->Alignment(), TextAlign::Left);
  EXPECT_FALSE(label->RaycastTarget());

  int otherClicks = 0;
  // Counts clicks on Other while the tap below lands on Play, at the centre of its 210..510 by
  // 200..320 rectangle, so the count rises through the wiring in the scene data.
  other->OnClick.Subscribe([&] { ++otherClicks; });
  // The panel starts hidden: nothing to press, and its layout waits for it to be shown.
  EXPECT_EQ(ui.Raycast({360, 260}), nullptr);
  panel->SetActive(true);
  const Rect r = play->GetComponent<RectNode>()->ScreenRect();
  EXPECT_NEAR(r.min.x, 210, 1e-3f);
  EXPECT_NEAR(r.min.y, 200, 1e-3f);
  EXPECT_NEAR(r.max.x, 510, 1e-3f);
  EXPECT_NEAR(r.max.y, 320, 1e-3f);
  EXPECT_EQ(button->Image(), image);
  EXPECT_FLOAT_EQ(FadeGroup::AlphaAt(*play), 0.5f);

  Tap({360, 260});
  EXPECT_EQ(otherClicks, 1) << "the wired listener ran the other button's Click";

  Camera* cam = Camera::Main(*world);
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->FieldOfView(), 50);
}
