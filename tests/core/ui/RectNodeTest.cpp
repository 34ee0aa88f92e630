/*
 * Checks how a RectNode turns anchors, pivot, size delta and anchored position into a rectangle on
 * a 720 by 1280 canvas, with y pointing up. The result is read both as a screen rectangle and as
 * the node's position, since the two have to agree. Later tests change the parent, the pivot, the
 * screen or the node position and check what follows and what stays put.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "core/ui/RectNode.h"

namespace {
void ExpectRect(const Rect& r, Vec2 min, Vec2 max, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
  EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
  EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}
}  // namespace

using RectNodeTest = UiFixture;

TEST_F(RectNodeTest, AnchorsPivotAndSizeGiveTheCanvasRectangle) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, anchored, sizeDelta, pivot;
    Vec2 min, max;
  };
  // Size is the anchor span plus the size delta, and the pivot sits at the anchor point plus the
  // anchored position. For the top-right case the anchor is (720, 1280), so the pivot lands on
  // (700, 1260); a 200 by 80 size with pivot (1, 1) then puts the minimum at (500, 1180). The
  // stretched case is 720 - 40 = 680 wide.
  const Case cases[] = {
      {"centred default",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       {0.5f, 0.5f},
       {310, 590},
       {410, 690}},
      {"top-right corner", {1, 1}, {1, 1}, {-20, -20}, {200, 80}, {1, 1}, {500, 1180}, {700, 1260}},
      {"full stretch with margins",
       {0, 0},
       {1, 1},
       {0, 0},
       {-40, -40},
       {0.5f, 0.5f},
       {20, 20},
       {700, 1260}},
      {"bottom bar", {0, 0}, {1, 0}, {0, 10}, {0, 120}, {0.5f, 0}, {0, 10}, {720, 130}},
      {"left pivot",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       {0, 0.5f},
       {360, 615},
       {460, 665}},
  };
  for (const Case& c : cases) {
    SceneNode& n = Node(c.what, &canvasNode);
    auto& r = n.AddComponent<RectNode>();
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.sizeDelta);
    r.SetAnchoredPosition(c.anchored);
    ExpectRect(r.ScreenRect(), c.min, c.max, c.what);
    // The node's origin is its pivot, so its world position reads canvas pixels.
    const Vec2 pivotPoint = c.min + (c.max - c.min) * c.pivot;
    EXPECT_NEAR(n.Position().x, pivotPoint.x, 1e-3f) << c.what;
    EXPECT_NEAR(n.Position().y, pivotPoint.y, 1e-3f) << c.what;
  }
}

TEST_F(RectNodeTest, ChildrenFollowParentsScaleAndPlace) {
  SceneNode& panel = Element("panel", {100, 200}, {400, 300});
  auto& child = Node("child", &panel).AddComponent<RectNode>();
  child.SetAnchorMin({1, 1});
  child.SetAnchorMax({1, 1});
  child.SetSizeDelta({50, 50});  // pivot 0.5: centred on the parent's top-right corner
  // The panel's top-right corner is (100 + 400, 200 + 300) = (500, 500), and half the child's size
  // is 25.
  ExpectRect(child.ScreenRect(), {475, 475}, {525, 525}, "unscaled");

  // Local scale applies about the pivot (the parent's bottom-left corner here) to the subtree.
  panel.SetLocalScale({0.5f, 0.5f, 1});
  ExpectRect(panel.GetComponent<RectNode>()->ScreenRect(), {100, 200}, {300, 350}, "scaled panel");
  // The corner moves to (300, 350) and the child's half size shrinks to 12.5, so both place and
  // size take the parent's scale.
  ExpectRect(child.ScreenRect(), {287.5f, 337.5f}, {312.5f, 362.5f}, "child of scaled panel");
}

TEST_F(RectNodeTest, MovingThePivotSlidesTheRectAroundItsAnchoredPoint) {
  auto& hand = Node("hand", &canvasNode).AddComponent<RectNode>();
  hand.SetSizeDelta({80, 120});
  hand.SetAnchoredPosition({0, -300});
  const Vec2 anchored = hand.AnchoredPosition();
  hand.SetPivot({0, 0.5f});
  // The anchor is the canvas centre, so the pivot point is (360, 640 - 300) = (360, 340) and stays
  // there while the rectangle shifts sideways by its width of 80.
  ExpectRect(hand.ScreenRect(), {360, 280}, {440, 400}, "pivot 0: left edge on the point");
  hand.SetPivot({1, 0.5f});
  ExpectRect(hand.ScreenRect(), {280, 280}, {360, 400}, "pivot 1: right edge on the point");
  EXPECT_EQ(hand.AnchoredPosition(), anchored);
}

TEST_F(RectNodeTest, ResizingKeepsAnchoredPositionsBelow) {
  SceneNode& panel = Element("panel", {0, 0}, {400, 400});
  auto& corner = Node("corner", &panel).AddComponent<RectNode>();
  corner.SetAnchorMin({1, 1});
  corner.SetAnchorMax({1, 1});
  corner.SetAnchoredPosition({-10, -10});
  corner.SetSizeDelta({20, 20});
  panel.GetComponent<RectNode>()->SetSizeDelta({600, 500});
  // The pivot is at (600 - 10, 500 - 10) = (590, 490), with 10 to each side.
  ExpectRect(corner.ScreenRect(), {580, 480}, {600, 500}, "corner follows the parent's corner");
  EXPECT_NEAR(corner.AnchoredPosition().x, -10, 1e-4f);

  // A taller screen: the canvas keeps the design width and grows; top-anchored nodes follow.
  auto& top = Node("top", &canvasNode).AddComponent<RectNode>();
  top.SetAnchorMin({0.5f, 1});
  top.SetAnchorMax({0.5f, 1});
  top.SetAnchoredPosition({0, -50});
  canvas.SetScreenSize({1080, 2340});
  // 1080 / 720 = 1.5, the canvas height becomes 2340 / 1.5 = 1560, and the top node sits 50 below
  // that.
  EXPECT_NEAR(canvas.ScaleFactor(), 1.5f, 1e-5f);
  EXPECT_NEAR(canvas.Size().y, 1560, 1e-2f);
  EXPECT_NEAR(top.Node().Position().y, 1510, 1e-2f);
  EXPECT_EQ(canvas.ScreenToCanvas({540, 1170}), Vec2(360, 780));
}

TEST_F(RectNodeTest, DirectMovesReadBackAsAnchoredPosition) {
  auto& sprite = Node("coin", &canvasNode).AddComponent<RectNode>();
  sprite.Node().SetPosition({100, 900, 5});
  // The anchored position is worked back from the node's place: its position minus the anchor
  // point (360, 640).
  EXPECT_NEAR(sprite.AnchoredPosition().x, 100 - 360, 1e-3f);
  EXPECT_NEAR(sprite.AnchoredPosition().y, 900 - 640, 1e-3f);
  EXPECT_NEAR(sprite.ScreenRect().Center().x, 100, 1e-3f);
  EXPECT_NEAR(sprite.Node().Position().z, 5, 1e-6f) << "layout leaves z alone";
}

TEST_F(RectNodeTest, SceneValuesApplyWhenTheNodeFirstBecomesActive) {
  SceneNode& panel = Node("panel", &canvasNode);
  panel.SetActive(false);
  SceneNode& item = Node("item", &panel);
  auto& r = item.AddComponent<RectNode>();  // not created yet: its node is inactive
  r.SetPivot({0, 0});                       // a setter lays it out at once
  EXPECT_NEAR(item.LocalPosition().x, 360, 1e-3f);
  SceneNode& other = Node("other", &panel);
  auto& lazy = other.AddComponent<RectNode>();
  EXPECT_EQ(lazy.AnchoredPosition(), Vec2(0, 0));
  panel.SetActive(true);
  // No setter ran on this one, so activating the parent is what places it, at the canvas centre.
  EXPECT_NEAR(other.Position().x, 360, 1e-3f);
  EXPECT_NEAR(other.Position().y, 640, 1e-3f);
}
