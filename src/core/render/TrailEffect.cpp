/*
 * Records the world positions a node passes through as timed points, and turns a point's age into
 * a ribbon width. Each late update first drops expired points from the front, then appends at most
 * one at the back, which keeps the list oldest first. Expiry goes on while emission is off, so a
 * stopped trail still runs out.
 */
#include "core/render/TrailEffect.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"

float TrailEffect::WidthAt(float age) const {
  if (time <= 0) return startWidth * widthScale_;
  const float t = std::clamp(age / time, 0.0f, 1.0f);
  // With widths 1 and 0, a lifetime of 1 s and scale 1, an age of 0.25 gives 0.75.
  return (startWidth + (endWidth - startWidth) * t) * widthScale_;
}

void TrailEffect::LateUpdate() {
  const double now = GetWorld().GetTime().TimeSinceStart();
  // Points older than the lifetime drop off the tail.
  const auto expired = std::find_if(points_.begin(), points_.end(),
                                    [&](const Point& p) { return now - p.time <= time; });
  points_.erase(points_.begin(), expired);
  if (!emitting) return;
  const Vec3 pos = Node().Position();
  // Distance is taken from the last recorded point, not the last frame, so slow movement adds up:
  // in a straight line at 0.04 per frame with a spacing of 0.1, the third frame records.
  if (points_.empty() || glm::length(pos - points_.back().position) >= minVertexDistance)
    points_.push_back({pos, now});
}

void TrailEffect::Describe(TypeBuilder<TrailEffect>& b) {
  b.Field("startWidth", &TrailEffect::startWidth, field_checks::NonNegative)
      .Field("endWidth", &TrailEffect::endWidth, field_checks::NonNegative)
      .Field("time", &TrailEffect::time, field_checks::NonNegative)
      .Field("minVertexDistance", &TrailEffect::minVertexDistance, field_checks::NonNegative)
      .Field("emitting", &TrailEffect::emitting)
      .Field("color", &TrailEffect::color);
}
