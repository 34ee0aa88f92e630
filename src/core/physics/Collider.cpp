/*
 * Ties a collider's place in the physics world to its lifetime: enabling attaches it, while
 * disabling, destruction and the destructor detach it if it is still attached. Setters only bump
 * the shape revision, which the physics side compares to know when to rebuild. Bounds come from
 * the physics record when there is one, otherwise from the local shape under the node's current
 * transform.
 */
#include "core/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/geometry/Mesh.h"
#include "core/physics/Collision.h"
#include "core/physics/PhysicsWorld.h"

Collider::~Collider() {
  if (physics_) physics_->Detach(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger) return;
  isTrigger = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& c) {
  center = c;
  ShapeChanged();
}

void Collider::OnEnable() { GetWorld().Physics().Attach(*this); }

void Collider::OnDisable() {
  if (physics_) physics_->Detach(*this);
}

void Collider::OnDestroyed() {
  if (physics_) physics_->Detach(*this);
}

namespace {
Bounds ShapeBounds(const ColliderShape& s) {
  Vec3 h(0.0f);
  switch (s.kind) {
    case ColliderShape::Kind::Box: h = glm::abs(s.halfExtents); break;
    case ColliderShape::Kind::Sphere: h = Vec3(std::abs(s.radius)); break;
    case ColliderShape::Kind::Capsule:
      h = Vec3(std::abs(s.radius));
      // Height includes the caps, so radius 0.5 and height 2 on axis 1 give half extents (0.5, 1,
      // 0.5). A height below twice the radius counts as a sphere.
      h[std::clamp(s.axis, 0, 2)] = std::max(std::abs(s.radius), std::abs(s.height) * 0.5f);
      break;
    case ColliderShape::Kind::ConvexMesh:
    case ColliderShape::Kind::TriangleMesh: {
      if (!s.mesh || s.mesh->positions.empty()) return Bounds::Empty();
      Bounds b = Bounds::Empty();
      for (const Vec3& p : s.mesh->positions) b.Encapsulate(p + s.center);
      return b;
    }
  }
  return Bounds{s.center - h, s.center + h};
}
}  // namespace

Bounds Collider::WorldBounds() const {
  if (physics_ && body_) {
    Bounds b = physics_->BoundsOf(*body_);
    // An attached collider whose record has empty bounds falls through to the shape itself.
    if (!b.IsEmpty()) return b;
  }
  return ShapeBounds(Shape()).Transformed(Node().LocalToWorld());
}

void Collider::Describe(TypeBuilder<Collider>& b) {
  b.Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("onTriggerEnter", &Collider::onTriggerEnter)
      .Field("onCollisionEnter", &Collider::onCollisionEnter);
}
