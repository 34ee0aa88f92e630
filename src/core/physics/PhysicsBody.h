#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/physics/RigidBody.h"

class Collider;
class SceneNode;

/// Engine state of one attached collider.
struct PhysicsBody {
  Collider* collider = nullptr;  // valid while attached: the collider detaches before it dies
  SceneNode* node = nullptr;     // the collider's node (for as long as the collider)
  std::uint32_t serial = 0;
  std::size_t index = 0;
  std::unique_ptr<btStridingMeshInterface> meshData;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  btRigidBody* rigid = nullptr;  // same object as `object` when it is a rigid body
  Ref<RigidBody> rb;
  bool dynamic = false;
  bool trigger = false;
  bool dirty = true;
  int layer = 0;
  std::uint64_t shapeRevision = 0;
  std::uint32_t generation = 0;  // moves with every rebuild of the engine object
  std::uint64_t rbRevision = 0;
  Vec3 scale{1.0f};
  Vec3 offset{0.0f};  // shape centre from the node origin, scaled, in node axes
  // Last pose written to or read from the node (dynamic bodies: to detect teleports).
  Vec3 nodePos{0.0f};
  Quat nodeRot{1.0f, 0.0f, 0.0f, 0.0f};
  // The node's transform version when its pose was last read or written: while it stands, the
  // node has not moved and the step leaves the engine object as it is.
  std::uint32_t nodeVersion = 0;
  bool nodeVersionKnown = false;
  btVector3 delta{0, 0, 0};  // motion of this step (kinematic colliders), while `moved`
  float thickness = 0;       // smallest width of the shape (0 for triangle meshes)
  btVector3 inside{0, 0, 0};  // a point inside the shape's core, in its frame (InsidePoint)
  bool moved = false;
  bool changed = false;  // moved, rebuilt or rescaled in this step (non-dynamic bodies)
  // Whether anyone may hear this collider's trigger / collision enters, as of `hearStep`
  // (no game code runs during the engine's step, so one answer serves the whole step).
  std::uint64_t hearStep = 0;
  bool mayHearTriggers = false;
  bool mayHearCollisions = false;
  btTransform previous;
};
