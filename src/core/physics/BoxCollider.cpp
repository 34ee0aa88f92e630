/*
 * Stores a box's full size and describes it as a shape, calling ShapeChanged after each SetSize.
 */
#include "core/physics/BoxCollider.h"

#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"

void BoxCollider::SetSize(const Vec3& s) {
  size = glm::abs(s);
  ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  // Measured from centre to face: size 2 gives 1.
  s.halfExtents = size * 0.5f;
  s.center = center;
  return s;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& b) {
  b.Inherit<Collider>().Field("size", &BoxCollider::size, field_checks::NonNegativeVec);
}
