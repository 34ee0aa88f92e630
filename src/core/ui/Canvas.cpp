/*
 * Works out the canvas size and scale afresh on each call from the screen size, reference
 * resolution and match value. The setters ignore unusable input and make their change through
 * ChangeKeepingLayout. That carries the anchored positions of the rects below the canvas over to
 * the new size.
 */
#include "core/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/SceneNode.h"
#include "core/ui/RectNode.h"

namespace {
bool Usable(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) && v.x > 0 && v.y > 0; }
}  // namespace

Vec2 Canvas::Size() const {
  const Vec2 ref = Usable(referenceResolution) ? referenceResolution : kDesignResolution;
  if (!Usable(screen_)) return ref;
  return screen_ / ScaleFactor();
}

float Canvas::ScaleFactor() const {
  if (!Usable(screen_)) return 1.0f;
  const Vec2 ref = Usable(referenceResolution) ? referenceResolution : kDesignResolution;
  const float t =
      std::isnan(matchWidthOrHeight) ? 0.0f : std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const Vec2 ratio = screen_ / ref;
  if (t <= 0.0f) return ratio.x;
  if (t >= 1.0f) return ratio.y;
  // Blending in log space makes 0.5 the geometric middle of "fit width" and "fit height".
  const float logW = std::log2(screen_.x / ref.x);
  const float logH = std::log2(screen_.y / ref.y);
  // With a 720 × 1280 reference, a 1440 × 1280 screen and t = 0.5, the logs are 1 and 0, giving
  // 2^0.5, about 1.41.
  return std::exp2(logW + (logH - logW) * t);
}

template <class F>
void Canvas::ChangeKeepingLayout(F&& change) {
  // Collected before change() runs, so the positions put back afterwards are those held under the
  // old canvas size.
  std::vector<std::pair<RectNode*, Vec2>> saved;
  for (auto& child : Node().Children()) RectNode::Collect(*child, saved);
  change();
  for (auto& [rect, anchored] : saved) rect->ApplyPosition(anchored);
}

void Canvas::SetReferenceResolution(Vec2 r) {
  if (!Usable(r)) return;
  ChangeKeepingLayout([&] { referenceResolution = r; });
}

void Canvas::SetMatchWidthOrHeight(float t) {
  if (std::isnan(t)) return;
  ChangeKeepingLayout([&] { matchWidthOrHeight = std::clamp(t, 0.0f, 1.0f); });
}

void Canvas::SetScreenSize(Vec2 screenPixels) {
  if (!Usable(screenPixels)) return;
  ChangeKeepingLayout([&] { screen_ = screenPixels; });
}
