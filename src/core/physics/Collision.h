#pragma once
#include "core/Math.h"

class Collider;
class RigidBody;
class SceneNode;

/// A solid contact that began in the last physics step, seen from one of the two colliders:
/// `collider` is the other one. The pointers are valid while the handler runs; a handler that
/// destroys one of them must not use the pointer afterwards.
struct Collision {
  /// The other collider, its node, and its body (nullptr when it has none).
  Collider* collider = nullptr;
  SceneNode* node = nullptr;
  RigidBody* rigidbody = nullptr;
  /// This side's collider.
  Collider* thisCollider = nullptr;
  /// A world point of the contact and the normal there, pointing from the other collider toward
  /// this one.
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  /// Velocity of the other body relative to this one at the start of the contact (world units/s).
  Vec3 relativeVelocity{0.0f};
};
