/*
 * Turns anchors, pivot and size into a node's local position, and reads the anchored position back
 * from that node position. Sizes are not cached: a query climbs the parents to the nearest frame.
 * A node's offset depends on the rectangles above it, so a change to anchors, size or pivot saves
 * the anchored positions of the subtree, applies the change, then places those rects again. The
 * first layout comes from OnCreated or from an earlier setter.
 */
#include "core/ui/RectNode.h"

#include <algorithm>
#include <utility>

#include "core/SceneNode.h"
#include "core/ui/Canvas.h"

namespace {
// The rectangle a node's children are laid out in: its size, and where the node's origin sits
// in it (0..1).
struct Frame {
  Vec2 size;
  Vec2 pivot;
};

// The nearest Canvas or RectNode decides; on a node holding both, the Canvas wins and puts the
// origin at the bottom-left corner.
Frame FrameOf(const SceneNode* n) {
  for (; n; n = n->Parent()) {
    if (const Canvas* c = n->GetComponent<Canvas>()) return {c->Size(), Vec2(0.0f)};
    if (const RectNode* r = n->GetComponent<RectNode>()) return {r->Size(), r->Pivot()};
    // A plain node between UI nodes hands its parent's rectangle through unchanged.
  }
  return {Canvas::kDesignResolution, Vec2(0.0f)};
}
}  // namespace

Vec2 RectNode::Size() const {
  if (const Canvas* c = Node().GetComponent<Canvas>()) return c->Size();
  const Frame parent = FrameOf(Node().Parent());
  // A parent 800 wide with anchors 0.25 to 0.75 and a delta of 20 gives 800 × 0.5 + 20 = 420.
  return parent.size * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectNode::LocalRect() const {
  const Vec2 size = Size();
  if (Node().GetComponent<Canvas>()) return {Vec2(0.0f), size};
  const Vec2 min = -pivot * size;
  return {min, min + size};
}

Rect RectNode::ScreenRect() const {
  const Rect local = LocalRect();
  Mat4 m = Node().LocalToWorld();
  if (const Canvas* c = Node().GetComponentInParent<Canvas>()) m = c->Node().WorldToLocal() * m;
  const Vec2 corners[4] = {
      local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
  // Both bounds start from a transformed corner; starting from zero would pull the origin into the
  // result.
  Rect out{Vec2(m * Vec4(corners[0], 0.0f, 1.0f)), Vec2(m * Vec4(corners[0], 0.0f, 1.0f))};
  for (const Vec2& c : corners) {
    const Vec2 p(m * Vec4(c, 0.0f, 1.0f));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

Vec2 RectNode::AnchorOffset() const {
  const Frame parent = FrameOf(Node().Parent());
  const Vec2 parentMin = -parent.pivot * parent.size;
  return parentMin + parent.size * glm::mix(anchorMin, anchorMax, pivot);
}

Vec2 RectNode::AnchoredPosition() const {
  // Until the first layout the node's position does not reflect the field yet.
  if (!laidOut_) return anchoredPosition;
  return Vec2(Node().LocalPosition()) - AnchorOffset();
}

void RectNode::ApplyPosition(Vec2 anchored) {
  anchoredPosition = anchored;
  laidOut_ = true;
  if (Node().GetComponent<Canvas>()) return;  // the canvas places itself
  Vec3 local = Node().LocalPosition();
  const Vec2 p = AnchorOffset() + anchored;
  local.x = p.x;
  local.y = p.y;
  Node().SetLocalPosition(local);
}

void RectNode::Collect(const SceneNode& node, std::vector<std::pair<RectNode*, Vec2>>& out) {
  for (RectNode* r : node.GetComponents<RectNode>())
    if (r->laidOut_) out.emplace_back(r, r->AnchoredPosition());
  for (auto& child : node.Children()) Collect(*child, out);
}

template <class F>
void RectNode::ChangeKeepingLayout(F&& change) {
  // Collect skips rects that are not laid out, so this one has to be placed first.
  if (!laidOut_) ApplyPosition(anchoredPosition);
  std::vector<std::pair<RectNode*, Vec2>> saved;
  // Must run before the change, since AnchoredPosition subtracts an offset that the change can
  // move: widening a centre-pivot parent from 100 to 200 shifts its left edge from -50 to -100.
  Collect(Node(), saved);
  change();
  for (auto& [rect, anchored] : saved) rect->ApplyPosition(anchored);
}

void RectNode::SetAnchorMin(Vec2 a) {
  ChangeKeepingLayout([&] { anchorMin = a; });
}
void RectNode::SetAnchorMax(Vec2 a) {
  ChangeKeepingLayout([&] { anchorMax = a; });
}
void RectNode::SetSizeDelta(Vec2 s) {
  ChangeKeepingLayout([&] { sizeDelta = s; });
}
void RectNode::SetPivot(Vec2 p) {
  ChangeKeepingLayout([&] { pivot = p; });
}
void RectNode::SetAnchoredPosition(Vec2 p) { ApplyPosition(p); }

void RectNode::OnCreated() {
  if (!laidOut_) ApplyPosition(anchoredPosition);
}
