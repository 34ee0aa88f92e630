/*
 * Sweeps a capsule from the node's pose, stops it short of what it hits and spends the leftover
 * motion along that surface. Sweeps work on a local position, and the node is written once after
 * the loop. Grounded state and velocity describe the latest Move.
 */
#include "core/physics/CharacterMover.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/PhysicsWorld.h"

CharacterMover::CharacterMover() {
  radius = 0.5f;
  height = 2.0f;
  direction = 1;
}

Vec3 CharacterMover::Move(const Vec3& motion) {
  SceneNode& node = Node();
  PhysicsWorld& physics = GetWorld().Physics();
  const Vec3 start = node.Position();
  const Quat rot = node.Rotation();
  Vec3 pos = start;
  Vec3 remaining = motion;
  grounded_ = false;
  // Up to three slides along the surfaces met.
  for (int i = 0; i < 3 && glm::length(remaining) > 1e-6f; ++i) {
    RaycastHit hit;
    Vec3 normal(0.0f);
    if (!IsActiveAndEnabled() || !physics.SweepCollider(*this, pos, rot, remaining, collisionMask, hit, normal)) {
      pos += remaining;
      break;
    }
    const float len = glm::length(remaining);
    const Vec3 dir = remaining / len;
    // Clamped so that a hit inside the skin never steps backward: with skinWidth 0.02, a hit at
    // 0.5 travels 0.48 and one at 0.01 travels 0.
    const float travel = std::max(0.0f, hit.distance - skinWidth);
    pos += dir * travel;
    if (normal.y > 0.7f) grounded_ = true;
    const Vec3 rest = dir * (len - travel);
    // Removes the part along the normal: a rest of (1, -1, 0) on a floor with normal (0, 1, 0)
    // leaves (1, 0, 0).
    remaining = rest - normal * glm::dot(rest, normal);  // slide along the surface
  }
  node.SetPosition(pos);
  const float dt = GetWorld().GetTime().DeltaTime();
  velocity_ = dt > 0 ? (pos - start) / dt : Vec3(0.0f);
  return pos - start;
}

void CharacterMover::Describe(TypeBuilder<CharacterMover>& b) {
  b.Inherit<CapsuleCollider>()
      .Field("skinWidth", &CharacterMover::skinWidth, field_checks::NonNegative)
      .Field("collisionMask", &CharacterMover::collisionMask);
}
