/*
 * Checks the overlay widgets in two ways. The text formatting and the win multiplier are called as
 * plain functions, while the bars, stars, stages, loading dots, frame counter and fading panels
 * come from one scene file. Those tests drive a component and then read the outcome from its
 * nodes: label text, sprite name, fill amount, alpha or active flag. Every fixture test loads its
 * own scene in SetUp, so no widget state passes between tests. Widgets that follow time move on
 * only when the test steps the world.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Scene.h"
#include "core/camera/CoreCameraTypes.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/ui/CoreUiTypes.h"
#include "core/ui/ImageView.h"
#include "core/ui/TextLabel.h"
#include "game/ui/FPSCounter.h"
#include "game/ui/FadeGroupUI.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/StageProgress.h"
#include "game/ui/StarsUI.h"
#include "game/ui/TextFormat.h"
#include "game/ui/UiTypes.h"
#include "game/ui/WinUI.h"
#include "support/WorldFixture.h"

TEST(TextFormatTest, CompositeFormatsAndMalformedOnesShownUnchanged) {
  EXPECT_EQ(TextFormat::Apply("Level {0}", 42), "Level 42");
  EXPECT_EQ(TextFormat::Apply("{0}/{1}", 3, 10), "3/10");
  EXPECT_EQ(TextFormat::Apply("{0} %", 50.0f), "50 %");
  EXPECT_EQ(TextFormat::Apply("{0} %", 100.0f), "100 %");
  EXPECT_EQ(TextFormat::Apply("{0}", 2147483647), "2147483647");
  // Doubled braces are escapes: "{{" gives "{", the inner "{0}" gives 7 and "}}" gives "}".
  EXPECT_EQ(TextFormat::Apply("{{{0}}}", 7), "{7}");
  // The first two have no placeholder at all. The others break off, name an argument that was not
  // passed, or use an index or format that is not understood, and the whole pattern comes back
  // instead of a partly filled one.
  for (const char* bad : {"Level", "", "Level {", "Level {0", "{1}", "{x}", "{0:q}", "}"})
    EXPECT_EQ(TextFormat::Apply(bad, 5), bad) << bad;
}

TEST(WinUITest, MultiplierIsTheBonusAmountOverTenRoundedUp) {
  // Pairs of bonus amount and expected multiplier. 10 / 10 is exactly 1, while 11 / 10 = 1.1 goes
  // up to 2; -3 / 10 = -0.3 rounds up to 0, so a small negative amount gives no negative
  // multiplier.
  const int cases[][2] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {50, 5}, {-3, 0}};
  for (auto& c : cases) EXPECT_EQ(WinUI::MultiplierFor(c[0]), c[1]) << c[0];
}

class OverlayWidgetsTest : public WorldFixture {
 protected:
  void SetUp() override {
    // The types have to be registered before the load below, because the scene file's components
    // are created through the registry.
    RegisterCoreUiTypes(world->Types());
    RegisterCoreCameraTypes(world->Types());
    RegisterUiTypes(world->Types());
    world->Scenes().SetDataDir(ROLLRUN_TEST_DATA_DIR);
    auto scene = world->Scenes().LoadSceneFileNow("ui/widgets.json");
    // A fatal failure in SetUp also keeps the test body from running, so no test goes on with a
    // null scene_.
    ASSERT_TRUE(scene) << scene.error;
    scene_ = scene.value;
  }
  // The part before the first slash names a root node and the rest is searched below it:
  // "Bar/Text" looks for "Text" under the root "Bar". Without a slash, substr takes the whole
  // string and the root itself is the result.
  SceneNode& N(const std::string& path) {
    const auto slash = path.find('/');
    SceneNode* root = scene_->FindRoot(path.substr(0, slash));
    SceneNode* n = slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
  template <class T>
  T& C(const std::string& path) {
    return *N(path).GetComponent<T>();
  }
  std::string Text(const std::string& path) { return C<TextLabel>(path).Text(); }
  Sprite SpriteOf(const std::string& path) { return C<ImageView>(path).GetSprite(); }
  Scene* scene_ = nullptr;
};

TEST_F(OverlayWidgetsTest, ProgressBarFillsAndFormats) {
  auto& bar = C<Vantor::UI::ProgressBar>("Bar");
  bar.SetProgress(1.0f);
  EXPECT_EQ(C<ImageView>("Bar").FillAmount(), 1.0f);
  EXPECT_EQ(Text("Bar/Text"), "100 %");
  bar.SetProgress(0.5f);
  EXPECT_EQ(Text("Bar/Text"), "50 %");
  bar.Reset();
  EXPECT_EQ(C<ImageView>("Bar").FillAmount(), 0.0f);
  EXPECT_EQ(Text("Bar/Text"), "0 %");
  bar.SetProgress(3, 4);
  EXPECT_EQ(Text("Bar/Text"), "3 %") << "the default format shows only the current value";

  auto& count = C<Vantor::UI::ProgressBar>("CountBar");
  count.SetProgress(3, 4);
  // 3 / 4 is exact in binary, so the fill can be compared without a tolerance.
  EXPECT_EQ(C<ImageView>("CountBar").FillAmount(), 0.75f);
  EXPECT_EQ(Text("CountBar/Text"), "3/4");
  for (int n : {0, -2}) {  // no count: an empty bar, not a division by zero
    count.SetProgress(3, n);
    EXPECT_EQ(C<ImageView>("CountBar").FillAmount(), 0.0f) << n;
    EXPECT_EQ(Text("CountBar/Text"), "3/" + std::to_string(n));
  }
}

TEST_F(OverlayWidgetsTest, StarsAndStagesShowTheirPictures) {
  auto& stars = C<Vantor::UI::StarsUI>("Stars");
  // Counts outside 0 to 3 act like the nearest end: 9 lights all three stars and -1 lights none.
  const std::pair<int, const char*> cases[] = {{0, "---"}, {2, "**-"}, {3, "***"}, {9, "***"}, {-1, "---"}};
  for (auto& [count, want] : cases) {
    stars.SetCount(count);
    std::string got;
    for (const char* s : {"Stars/A", "Stars/B", "Stars/C"}) got += SpriteOf(s) == "star" ? '*' : '-';
    EXPECT_EQ(got, want) << count;
  }

  auto& stages = C<StageProgress>("Stages");
  auto row = [&] {
    std::string got;
    // The stage sprite names share a six-character prefix, so the seventh character alone tells
    // the state.
    for (const char* s : {"Stages/A", "Stages/B", "Stages/C"}) got += SpriteOf(s).substr(6, 1);  // i, c, d
    return got;
  };
  stages.Reset();
  EXPECT_EQ(row(), "cii");
  // Stages count from 1. Ending stage n turns the nth picture to d and the one after it to c, so
  // "cii" becomes "dci".
  stages.EndStage(1);
  EXPECT_EQ(row(), "dci");
  stages.EndStage(2);
  EXPECT_EQ(row(), "ddc");
  stages.EndStage(3);  // the last one: finished, nothing after it
  EXPECT_EQ(row(), "ddd");
  // 0 and 4 lie outside the three stages and must leave the row untouched.
  stages.EndStage(0);
  stages.EndStage(4);
  EXPECT_EQ(row(), "ddd");
}

TEST_F(OverlayWidgetsTest, LoadingDotsFollowTheGameClockWhileActive) {
  N("Loading").SetActive(true);
  std::string seen;
  for (int i = 0; i < 150; ++i) {  // 2.5 s at 2 dot steps per second
    Frame();
    const std::string t = Text("Loading");
    const std::string dots = std::to_string(t.size() - std::string("Loading").size());
    // A digit is added only when the number of dots changes, so the string lists the steps and not
    // the frames. With a step every 0.5 s, 2.5 s give five changes after the initial 0: 1, 2, 3,
    // 0, 1.
    if (seen.empty() || seen.back() != dots[0]) seen += dots;
  }
  EXPECT_EQ(seen, "012301");
  EXPECT_EQ(Text("Loading").substr(0, 7), "Loading");
}

TEST_F(OverlayWidgetsTest, FpsCounterCountsTheFramesOfEachSecond) {
  Frame(60);  // the first frame starts the window and is not counted
  EXPECT_EQ(Text("Fps"), "-");
  Frame();
  EXPECT_EQ(Text("Fps"), "60");
  // One frame short of a full second, so the window is still open and the old number stays.
  Frame(59);
  EXPECT_EQ(Text("Fps"), "60");
  // The clock's cap keeps a frame below 1 s; with a longer cap one frame fills the window.
  world->GetTime().SetMaximumDeltaTime(2.0f);
  world->Step(1.5f);  // ends the running window: 59 short frames and this one
  EXPECT_EQ(Text("Fps"), "60");
  world->Step(1.5f);  // a window of this frame alone
  EXPECT_EQ(Text("Fps"), "1");
  // With the time scale at 0 the window does not fill, so even 200 frames leave the last number
  // standing.
  world->GetTime().SetTimeScale(0);
  Frame(200);
  EXPECT_EQ(Text("Fps"), "1");
}

TEST_F(OverlayWidgetsTest, PanelsFadeAndAShowDuringAHideWins) {
  auto& instant = C<FadeGroupUI>("InstantPanel");
  auto& group = C<FadeGroup>("InstantPanel");
  // This panel finishes within the call: no frame is stepped between Show or Hide and the checks.
  instant.Show();
  EXPECT_TRUE(N("InstantPanel").ActiveSelf());
  EXPECT_EQ(group.Alpha(), 1.0f);
  instant.Hide();
  EXPECT_FALSE(N("InstantPanel").ActiveSelf());
  EXPECT_EQ(group.Alpha(), 0.0f);
  instant.Hide();  // already hidden: nothing to do
  EXPECT_FALSE(N("InstantPanel").ActiveSelf());

  auto& panel = C<FadeGroupUI>("Panel");
  auto& alpha = C<FadeGroup>("Panel");
  panel.Show();
  RunFor(0.3f);
  EXPECT_EQ(alpha.Alpha(), 1.0f);
  panel.Hide();
  RunFor(0.1f);
  const float half = alpha.Alpha();
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  // The fade-out is still running here. The alpha has to rise from its present value, and the
  // later wait of 0.5 s is long enough for a leftover hide to have switched the node off.
  panel.Show();
  EXPECT_TRUE(N("Panel").ActiveSelf());
  Frame();
  EXPECT_GT(alpha.Alpha(), half);
  RunFor(0.5f);
  EXPECT_EQ(alpha.Alpha(), 1.0f);
  EXPECT_TRUE(N("Panel").ActiveSelf()) << "the abandoned fade-out never deactivates the panel";
}
