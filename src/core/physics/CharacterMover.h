#pragma once
#include "core/physics/CapsuleCollider.h"
#include "core/physics/LayerMask.h"

/// Kinematic character: a capsule collider (upright by default) that `Move` pushes through the
/// world, stopping short of solid colliders on the layers of `collisionMask` and sliding along
/// them. Triggers never block it. The node is moved directly; no physics step is needed.
class CharacterMover : public CapsuleCollider {
 public:
  CharacterMover();
  /// Moves the node by `motion` (world units) and returns the motion actually made.
  Vec3 Move(const Vec3& motion);
  /// True when the last Move was blocked from below (standing on something).
  bool IsGrounded() const { return grounded_; }
  /// Velocity of the last Move (motion / frame time).
  const Vec3& Velocity() const { return velocity_; }
  /// Distance kept from blocking surfaces (world units).
  float SkinWidth() const { return skinWidth; }
  LayerMask CollisionMask() const { return collisionMask; }
  void SetCollisionMask(LayerMask m) { collisionMask = m; }
  /// Scene-data fields: the capsule's plus "skinWidth" (>= 0) and "collisionMask".
  static void Describe(TypeBuilder<CharacterMover>& b);

 private:
  float skinWidth = 0.02f;
  LayerMask collisionMask = LayerMask::Everything();
  bool grounded_ = false;
  Vec3 velocity_{0.0f};
};
