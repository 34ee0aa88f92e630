/*
 * Stores a capsule's dimensions and axis and describes them as a shape; each setter corrects its
 * input, then calls ShapeChanged.
 */
#include "core/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"

void CapsuleCollider::SetRadius(float r) {
  radius = std::abs(r);
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height = std::abs(h);
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  // Moves an axis out of range to the nearest valid one: 5 becomes 2, -1 becomes 0.
  direction = std::clamp(axis, 0, 2);
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = radius;
  s.height = height;
  s.axis = direction;
  s.center = center;
  return s;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& b) {
  b.Inherit<Collider>()
      .Field("radius", &CapsuleCollider::radius, field_checks::NonNegative)
      .Field("height", &CapsuleCollider::height, field_checks::NonNegative)
      .Field("direction", &CapsuleCollider::direction, [](int axis) {
        // An empty string means the value is accepted. Unlike the setter, this refuses an axis of
        // 3 instead of clamping it.
        return (axis >= 0 && axis <= 2) ? std::string()
                                        : "expected an axis 0 (X), 1 (Y) or 2 (Z), got " +
                                              std::to_string(axis);
      });
}
