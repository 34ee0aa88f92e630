#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/camera/Camera.h"
#include "core/input/Input.h"
#include "core/ui/Canvas.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "game/input/InputSystem.h"
#include "support/WorldFixture.h"

namespace {
struct Recorded {
  int touches = 0;
  int releases = 0;
  std::vector<SwipeDirection> swipes;
  std::vector<Vec2> drags;
};

class InputSystemTest : public WorldFixture {
 protected:
  InputSystem& MakeInput(SceneNode& node) {
    auto& in = node.AddComponent<InputSystem>();
    in.OnTouch.Subscribe([this] { ++rec.touches; });
    in.OnRelease.Subscribe([this] { ++rec.releases; });
    in.OnSwipe.Subscribe([this](SwipeDirection d) { rec.swipes.push_back(d); });
    in.OnDragAction.Subscribe([this](Vec2 d) { rec.drags.push_back(d); });
    return in;
  }
  /// A full-screen, invisible input surface under a canvas, as the main scene has it.
  InputSystem& MakeSurface() {
    SceneNode& canvasNode = Node("Canvas");
    canvasNode.AddComponent<Canvas>();
    canvasNode.AddComponent<RectNode>();
    SceneNode& surface = Node("InputSurface", &canvasNode);
    auto& rect = surface.AddComponent<RectNode>();
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    surface.AddComponent<ImageView>().SetColor({1, 1, 1, 0});
    return MakeInput(surface);
  }
  /// Press at `from`, release at `to` (screen pixels) through the entry points.
  void Gesture(InputSystem& in, Vec2 from, Vec2 to) {
    world->GetInput().SetPointer(true, from);
    in.OnPointerDown(PointerEvent{from, {}, 0});
    world->GetInput().SetPointer(false, to);
    in.OnPointerUp(PointerEvent{to, to - from, 0});
  }
  Recorded rec;
};
}  // namespace

TEST_F(InputSystemTest, ReleaseDecidesTheSwipeByTheLargerWorldComponent) {
  auto& in = MakeInput(Node("surface"));
  Frame();  // first frame: no main camera, so screen pixels serve as the plane
  struct Case {
    Vec2 from, to;
    std::optional<SwipeDirection> expected;
  };
  const std::vector<Case> cases = {
      {{100, 100}, {100, 100}, std::nullopt},            // a tap
      {{100, 100}, {130, 130}, std::nullopt},            // exactly diagonal
      {{100, 100}, {100.01f, 100}, SwipeDirection::Right},
      {{100, 100}, {60, 90}, SwipeDirection::Left},
      {{100, 100}, {95, 160}, SwipeDirection::Up},
      {{100, 100}, {110, 20}, SwipeDirection::Down},
  };
  for (const auto& c : cases) {
    rec.swipes.clear();
    Gesture(in, c.from, c.to);
    if (c.expected) {
      ASSERT_EQ(rec.swipes.size(), 1u);
      EXPECT_EQ(rec.swipes[0], *c.expected);
    } else {
      EXPECT_TRUE(rec.swipes.empty());
    }
  }
  EXPECT_EQ(rec.touches, 6);
  EXPECT_EQ(rec.releases, 6);
}

TEST_F(InputSystemTest, SwipePointsLieOnTheMainCamerasNearPlane) {
  SceneNode& camNode = Node("cam");
  camNode.SetTag("MainCamera");
  camNode.SetPosition({0, 5, -10});
  camNode.SetEulerAngles({60, 0, 0});  // steep downward pitch
  camNode.AddComponent<Camera>();
  auto& in = MakeInput(Node("surface"));
  Frame();
  Vec3 a, b;
  world->GetInput().SetPointer(true, {360, 640});
  in.GetSwipePoints(a);
  world->GetInput().SetPointer(true, {360, 700});
  in.GetSwipePoints(b);
  const Vec3 d = b - a;
  EXPECT_GT(d.y, 0.0f);
  EXPECT_NEAR(d.x, 0.0f, 1e-4f);
  // Vertical screen movement reaches world Y shortened by the cosine of the pitch.
  EXPECT_NEAR(d.y / glm::length(d), std::cos(glm::radians(60.0f)), 1e-3f);
  // A short upward drag still decides Up, a sideways one Right.
  Gesture(in, {360, 640}, {360, 660});
  Gesture(in, {360, 640}, {361, 640});
  EXPECT_EQ(rec.swipes, (std::vector<SwipeDirection>{SwipeDirection::Up, SwipeDirection::Right}));
}

TEST_F(InputSystemTest, UiPointerRoutingReachesTheSurface) {
  MakeSurface();
  Frame();
  world->GetInput().SetPointer(true, {200, 300});
  Frame();
  world->GetInput().SetPointer(true, {260, 300});
  Frame();
  world->GetInput().SetPointer(false, {260, 300});
  Frame();
  EXPECT_EQ(rec.touches, 1);
  EXPECT_EQ(rec.releases, 1);
  ASSERT_EQ(rec.drags.size(), 1u);
  EXPECT_FLOAT_EQ(rec.drags[0].x, 60.0f);
  EXPECT_EQ(rec.swipes, (std::vector<SwipeDirection>{SwipeDirection::Right}));

  // The same gesture with the finger lost instead of lifted: released, but no swipe.
  world->GetInput().SetPointer(true, {200, 300});
  Frame();
  world->GetInput().SetPointer(true, {260, 300});
  Frame();
  world->GetInput().CancelPointer();
  Frame();
  EXPECT_EQ(rec.releases, 2);
  EXPECT_EQ(rec.swipes.size(), 1u) << "a lost finger swipes nowhere";
}

TEST_F(InputSystemTest, GesturesInsideOneFrameAndOnTheFirstFrameUseEachReportsOwnPosition) {
  SceneNode& camNode = Node("cam");
  camNode.SetTag("MainCamera");
  camNode.SetPosition({0, 5, -10});
  camNode.AddComponent<Camera>();
  MakeSurface();
  world->SetScreenScale(2.0f);  // a window twice the design size

  // A tap on the very first frame (the surface's first frame runs before the UI hears it).
  world->GetInput().SetPointer(true, {400, 600});
  Frame();
  world->GetInput().SetPointer(false, {400, 600});
  Frame();
  EXPECT_EQ(rec.touches, 1);
  EXPECT_TRUE(rec.swipes.empty());

  // Press and move within one frame, release on the next: the press keeps its own point.
  world->GetInput().SetPointer(true, {400, 600});
  world->GetInput().SetPointer(true, {520, 600});
  Frame();
  world->GetInput().SetPointer(false, {520, 600});
  Frame();
  EXPECT_EQ(rec.swipes, (std::vector<SwipeDirection>{SwipeDirection::Right}));
  ASSERT_EQ(rec.drags.size(), 1u);
  EXPECT_FLOAT_EQ(rec.drags[0].x, 120.0f);  // screen pixels, not canvas pixels

  // A whole flick inside one frame.
  world->GetInput().SetPointer(true, {400, 600});
  world->GetInput().SetPointer(true, {400, 450});
  world->GetInput().SetPointer(false, {400, 450});
  Frame();
  EXPECT_EQ(rec.swipes.back(), SwipeDirection::Down);
}

TEST_F(InputSystemTest, ALaterInstanceTakesOverOnlyOnceTheFirstIsGone) {
  auto& first = Node("a").AddComponent<InputSystem>();
  auto& second = Node("b").AddComponent<InputSystem>();
  EXPECT_EQ(InputSystem::Instance.Get(), &first);
  (void)second;
  world->Destroy(first.Node());
  auto& third = Node("c").AddComponent<InputSystem>();  // the first is only marked: not live
  EXPECT_EQ(InputSystem::Instance.Get(), &third);
}
