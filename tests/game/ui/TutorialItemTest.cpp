#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/Scene.h"
#include "core/camera/CoreCameraTypes.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/ui/CoreUiTypes.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"
#include "game/ui/Tutorial_HoldToMove.h"
#include "game/ui/Tutorial_TapToPlay.h"
#include "game/ui/Tutorial_TypeText.h"
#include "game/ui/UiTypes.h"
#include "support/WorldFixture.h"

using namespace Vantor::UI;

/// The kinds keep their tuning private (scene data sets it), so the fixture loads them from a
/// small scene file the way the game does.
class TutorialItemTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterCoreUiTypes(world->Types());
    RegisterCoreCameraTypes(world->Types());
    RegisterUiTypes(world->Types());
    world->Scenes().SetDataDir(ROLLRUN_TEST_DATA_DIR);
    auto scene = world->Scenes().LoadSceneFileNow("ui/tutorials.json");
    ASSERT_TRUE(scene) << scene.error;
    root = scene.value;
  }
  SceneNode& Find(const std::string& path) {
    const auto slash = path.find('/');
    SceneNode* top = root->FindRoot(path.substr(0, slash));
    SceneNode* n = slash == std::string::npos ? top : top->Find(path.substr(slash + 1));
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
  Scene* root = nullptr;
};

TEST_F(TutorialItemTest, TypeTextTypesTheLabelAgainOverItsTime) {
  auto& item = *Find("Type").GetComponent<Tutorial_TypeText>();
  auto& label = *Find("Type/Label").GetComponent<TextLabel>();
  item.Play();
  EXPECT_EQ(label.Text(), "");
  RunFor(0.5f);
  EXPECT_EQ(label.Text(), "a");
  RunFor(1.0f);
  EXPECT_EQ(label.Text(), "abc");
  RunFor(0.5f);
  EXPECT_EQ(label.Text(), "abcd");

  label.SetText("");  // an empty text types nothing
  item.Play();
  RunFor(1.0f);
  EXPECT_EQ(label.Text(), "");
  EXPECT_EQ(Tutorial_TypeText::SplitCharacters("да!").size(), 3u);
}

TEST_F(TutorialItemTest, TypeTextWithATimePerCharacterTakesThatLongForEach) {
  auto& item = *Find("TypeEach").GetComponent<Tutorial_TypeText>();
  auto& label = *Find("TypeEach/Label").GetComponent<TextLabel>();
  item.Play();
  RunFor(0.25f);
  EXPECT_EQ(label.Text(), "x");
  RunFor(0.5f);
  EXPECT_EQ(label.Text(), "xyz");
}

TEST_F(TutorialItemTest, HoldToMovePressesSwingsAndReleasesEveryPeriod) {
  auto& item = *Find("Hold").GetComponent<Tutorial_HoldToMove>();
  auto& hand = *Find("Hold/Hand").GetComponent<RectNode>();
  item.Hide();
  item.Play();
  EXPECT_TRUE(item.Node().ActiveSelf());
  // Each step lands exactly on its end value; record the extremes over the first cycle.
  float minPivot = 1, maxPivot = 0, minScale = 1;
  for (int f = 0; f < 190; ++f) {  // ~3.17 s: the 3 s cycle plus the frames each step ends late
    Frame();
    minPivot = std::min(minPivot, hand.Pivot().x);
    maxPivot = std::max(maxPivot, hand.Pivot().x);
    minScale = std::min(minScale, hand.Node().LocalScale().x);
    EXPECT_FLOAT_EQ(hand.Pivot().y, 0.5f);
  }
  EXPECT_FLOAT_EQ(minScale, 0.8f);
  EXPECT_FLOAT_EQ(minPivot, 0.0f);
  EXPECT_FLOAT_EQ(maxPivot, 1.0f);
  EXPECT_FLOAT_EQ(hand.Pivot().x, 0.5f);
  EXPECT_FLOAT_EQ(hand.Node().LocalScale().x, 1.0f);
  RunFor(1.0f);  // the next cycle began 4 s after the first and is pressing again
  EXPECT_LT(hand.Node().LocalScale().x, 0.95f);

  item.Hide();  // stops where it is
  const Vec3 held = hand.Node().LocalScale();
  RunFor(1.0f);
  EXPECT_EQ(hand.Node().LocalScale(), held);
  EXPECT_EQ(world->GetScheduler().RunningCount(item), 0u);
}

TEST_F(TutorialItemTest, TapToPlayFlashesTheCircleWhenTheHandIsSmallest) {
  auto& item = *Find("Tap").GetComponent<Tutorial_TapToPlay>();
  auto& hand = Find("Tap/Hand");
  auto& circle = *Find("Tap/Circle").GetComponent<ImageView>();
  item.Play();
  EXPECT_EQ(circle.GetColor(), Color(1, 1, 1, 0));
  RunFor(0.6f);
  EXPECT_FLOAT_EQ(circle.GetColor().a, 0.0f);  // the flash waits 0.65 × moveTime
  RunFor(0.4f);
  EXPECT_NEAR(circle.GetColor().a, 1.0f, 0.05f);
  EXPECT_NEAR(hand.LocalScale().x, 0.9f, 0.01f);
  RunFor(0.4f);
  EXPECT_NEAR(circle.GetColor().a, 0.0f, 0.05f);
  RunFor(0.6f);
  EXPECT_NEAR(hand.LocalScale().x, 1.0f, 0.01f);
  EXPECT_EQ(circle.GetColor().r, 1.0f);

  // Hidden mid-tap, the hand keeps its scale; the next play taps from there.
  RunFor(0.5f + 0.5f);
  item.Hide();
  const float held = hand.LocalScale().x;
  EXPECT_LT(held, 0.99f);
  item.Play();
  float smallest = held;
  for (int f = 0; f < 60; ++f) {
    Frame();
    smallest = std::min(smallest, hand.LocalScale().x);
    EXPECT_GE(hand.LocalScale().x, 0.9f - 1e-4f);
  }
  EXPECT_NEAR(smallest, 0.9f, 1e-3f);
  RunFor(1.1f);
  EXPECT_NEAR(hand.LocalScale().x, held, 1e-3f) << "the tap returns to the scale it started from";
}
