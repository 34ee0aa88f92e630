#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/geometry/Bounds.h"
#include "core/physics/LayerMask.h"
#include "core/physics/RaycastHit.h"

class World;
class Collider;
class RigidBody;
struct PhysicsBody;

/// Whether a query reports trigger colliders.
enum class TriggerInteraction { Collide, Ignore };

/// Figures of the last physics step, for tests and benchmarks.
struct PhysicsStats {
  std::size_t bodies = 0;        ///< colliders in the physics world
  std::size_t touchingPairs = 0; ///< pairs touching (or swept through) in the last step
  std::size_t sweeps = 0;        ///< moves long enough to be swept against thin objects
  std::size_t events = 0;        ///< enter events dispatched (pairs × sides)
};

/// The physics of one World, over a rigid-body engine. World steps it once per fixed step
/// (FramePhase::Physics): node poses are copied to the colliders, the simulation runs,
/// dynamic bodies write their poses back to their nodes, then the contacts that began in the
/// step are dispatched to the behaviours of both nodes (`OnTriggerEnter`, `OnCollisionEnter`)
/// and to the colliders' scene events, once per new pair. Colliders that moved farther than
/// their own depth along the motion are swept from their previous pose, so that a fast mover
/// does not pass through a thin trigger unseen. Owned by World; reach it with `world.Physics()`.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// One physics step of `dt` seconds with contact dispatch. World calls it; tests may too.
  void Step(float dt);

  /// Closest collider hit by the ray from `origin` along `direction` (need not be unit length)
  /// within `maxDistance` (infinity: no limit), considering only colliders whose node's layer
  /// is in `mask`. False when nothing is hit.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(),
               LayerMask mask = LayerMask::Everything(),
               TriggerInteraction triggers = TriggerInteraction::Collide);
  /// Every collider hit by the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     LayerMask mask = LayerMask::Everything(),
                                     TriggerInteraction triggers = TriggerInteraction::Collide);
  /// Colliders overlapping a sphere (world centre and radius) on the layers of `mask`.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                       LayerMask mask = LayerMask::Everything(),
                                       TriggerInteraction triggers = TriggerInteraction::Collide);

  /// Gravity acceleration, world units per second² (default (0, −9.81, 0)).
  Vec3 Gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);
  /// Whether colliders on layers `a` and `b` interact (touch, trigger); all pairs do by default.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  const PhysicsStats& Stats() const { return stats_; }

  // Internal: called by Collider and RigidBody.
  void Attach(Collider& c);
  void Detach(Collider& c);
  /// The colliders on `node`'s RigidBody changed (added, removed, settings); rebuilt next step.
  void BodyChanged(RigidBody& rb);
  /// Engine state of a body (velocity) read and written by RigidBody.
  PhysicsBody* BodyOf(const RigidBody& rb) const;
  Vec3 VelocityOf(const PhysicsBody& b) const;
  void SetVelocityOf(PhysicsBody& b, const Vec3& v);
  Vec3 AngularVelocityOf(const PhysicsBody& b) const;
  void SetAngularVelocityOf(PhysicsBody& b, const Vec3& w);
  void ApplyImpulse(PhysicsBody& b, const Vec3& impulse);
  void ApplyForce(PhysicsBody& b, const Vec3& force);
  Bounds BoundsOf(const PhysicsBody& b) const;
  /// Convex sweep of a collider's shape by `motion`; the first solid, non-trigger hit on the
  /// layers of `mask` other than the collider itself. Used by CharacterMover.
  bool SweepCollider(Collider& c, const Vec3& from, const Quat& rotation, const Vec3& motion,
                     LayerMask mask, RaycastHit& hit, Vec3& hitNormal);

 private:
  struct Impl;
  struct BeganContact;
  void Rebuild(PhysicsBody& b, const Vec3& scale);
  void MakeObject(PhysicsBody& b, const RigidBody* rb);
  void AddObject(PhysicsBody& b, RigidBody* rb);

  // The stages of Step, in the order it runs them: poses in, simulation, contacts, sweeps,
  // poses out, the pairs that began, and their dispatch once the engine is done.
  void SyncFromNodes();
  void SyncBody(PhysicsBody& b, bool rebuild);
  void RescaleHull(PhysicsBody& b, const Vec3& scale);
  void MeasureShape(PhysicsBody& b);
  void PlaceBody(PhysicsBody& b, const Vec3& pos, const Quat& rot);
  void SetSleepState(PhysicsBody& b);
  void Simulate(float dt);
  void CollectContacts();
  void SweepMovers();
  void PosesToNodes();
  std::vector<BeganContact> DiffContacts();
  void Dispatch(const std::vector<BeganContact>& began);
  void DispatchTriggerEnter(const Ref<Collider>& selfRef, const Ref<Collider>& otherRef);
  void DispatchCollisionEnter(const BeganContact& e, int side);

  World& world_;
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::uint32_t layerMatrix_[32];
  PhysicsStats stats_;
  float minThickness_ = 1e30f;  // thinnest shape built so far (may be of one since removed)
};
