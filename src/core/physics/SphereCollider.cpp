/*
 * Stores the radius and describes the sphere without the node's scale, which is applied when the
 * engine shape is built.
 */
#include "core/physics/SphereCollider.h"

#include <cmath>

#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"

void SphereCollider::SetRadius(float r) {
  // A negative radius is made positive, not rejected.
  radius = std::abs(r);
  ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.radius = radius;
  s.center = center;
  return s;
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& b) {
  b.Inherit<Collider>().Field("radius", &SphereCollider::radius, field_checks::NonNegative);
}
