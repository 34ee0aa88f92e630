#pragma once
#include <cstdint>

#include "core/Behaviour.h"
#include "core/data/SceneEvent.h"
#include "core/geometry/Bounds.h"
#include "core/physics/ColliderShape.h"

template <class T>
class TypeBuilder;
class PhysicsWorld;
struct PhysicsBody;

/// Base of the shapes that take part in physics: box, sphere, capsule, mesh. A collider follows
/// its node's world pose (the node is moved by code, or by its `RigidBody` when it has a
/// dynamic one). It is in the physics world while it is enabled and its node is active.
/// A trigger (`isTrigger`) reports overlaps (`OnTriggerEnter` on the behaviours of both nodes)
/// and pushes nothing; solid colliders report `OnCollisionEnter` when they begin to touch.
class Collider : public Behaviour {
 public:
  ~Collider() override;

  /// Trigger: reports overlaps, takes no contact response.
  bool IsTrigger() const { return isTrigger; }
  void SetTrigger(bool trigger);
  /// Offset of the shape from the node's origin, in the node's local units.
  const Vec3& Center() const { return center; }
  void SetCenter(const Vec3& c);
  /// World-space box around the collider as placed in the last physics step (or now, from the
  /// node's pose, when it is not in the physics world).
  Bounds WorldBounds() const;
  /// The shape as the physics adapter builds it (local, unscaled).
  virtual ColliderShape Shape() const = 0;
  /// Counter bumped whenever the shape changes; the adapter rebuilds when it moves.
  virtual std::uint64_t ShapeRevision() const { return shapeRevision_; }

  /// Raised after the physics step in which an overlap (with this collider a trigger or touching
  /// one) began; the argument is the other collider. Scene data may wire listeners.
  SceneEvent<Collider&> onTriggerEnter;
  /// Raised after the physics step in which a solid contact of this collider began.
  SceneEvent<Collision&> onCollisionEnter;

  /// Scene-data fields shared by every shape: "isTrigger", "center", "onTriggerEnter",
  /// "onCollisionEnter".
  static void Describe(TypeBuilder<Collider>& b);

  // The physics world's side: its record of the collider while the collider is in it.
  /// The physics world's record of this collider (opaque outside the physics adapter), or
  /// nullptr while the collider is not in a physics world.
  PhysicsBody* AttachedBody() const { return body_; }
  /// Called by the physics world when it takes the collider in (itself and its record) and
  /// when it lets it go (both nullptr).
  void SetAttachment(PhysicsWorld* physics, PhysicsBody* body) {
    physics_ = physics;
    body_ = body;
  }

 protected:
  Collider() = default;
  /// Shape setters call this so that the physics world rebuilds the shape.
  void ShapeChanged() { ++shapeRevision_; }

  bool isTrigger = false;
  Vec3 center{0.0f};

 private:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroyed() override;
  PhysicsWorld* physics_ = nullptr;  // set while attached
  PhysicsBody* body_ = nullptr;      // owned by physics_
  std::uint64_t shapeRevision_ = 1;
};
