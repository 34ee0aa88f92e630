#pragma once
#include <cstdint>

#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;
class PhysicsWorld;

/// How `RigidBody::AddForce` applies its vector.
enum class ForceMode {
  Force,    ///< continuous force (newtons), over the next physics step
  Impulse,  ///< instant change of momentum (mass × units/s)
  VelocityChange,  ///< instant change of velocity, whatever the mass
  Acceleration,    ///< continuous acceleration over the next step, whatever the mass
};

/// Makes the first collider on its node a simulated body: with `mass` > 0 and not kinematic
/// the physics step moves the node (gravity, contacts, forces); kinematic or massless bodies
/// follow their node like any collider. May be added or removed at any time, also from inside
/// a contact handler; the change takes effect at the next physics step.
class RigidBody : public Behaviour {
 public:
  ~RigidBody() override;

  /// Mass in kilograms (>= 0; 0 makes the body kinematic).
  float Mass() const { return mass; }
  void SetMass(float m);
  bool UseGravity() const { return useGravity; }
  void SetUseGravity(bool on);
  bool IsKinematic() const { return isKinematic; }
  void SetKinematic(bool on);
  /// Linear damping per second (0 = none).
  float Drag() const { return drag; }
  void SetDrag(float d);
  /// Linear velocity, world units per second (dynamic bodies; zero otherwise).
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& v);
  /// Angular velocity, radians per second around world axes.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  /// Applies a force or impulse through the body's centre of mass (world vector).
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Same as AddForce(impulse, ForceMode::Impulse).
  void AddImpulse(const Vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }
  /// True when the physics step moves this body (enabled, mass > 0, not kinematic, on a node
  /// with a collider).
  bool IsDynamic() const;

  /// Scene-data fields: "mass" (>= 0), "useGravity", "isKinematic", "drag" (>= 0).
  static void Describe(TypeBuilder<RigidBody>& b);

  // The physics world's side.
  /// Moves whenever a setting changes or the body is enabled, disabled or destroyed; the
  /// physics world rebuilds the body when it has moved.
  std::uint64_t Revision() const { return revision_; }
  /// Velocities set and forces applied while the body was not simulated yet (it was added
  /// this frame), world units as in `SetVelocity` and `AddForce`.
  struct PendingMotion {
    Vec3 velocity{0.0f};
    bool velocitySet = false;
    Vec3 angularVelocity{0.0f};
    bool angularSet = false;
    Vec3 impulse{0.0f};
    Vec3 force{0.0f};
  };
  /// Hands the pending motion to the physics world, which calls it when it builds the body,
  /// and clears it.
  PendingMotion TakePendingMotion();

 private:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroyed() override;
  void Changed();

  float mass = 1.0f;
  bool useGravity = true;
  bool isKinematic = false;
  float drag = 0.0f;
  PendingMotion pending_;  // until the body exists in the physics world (the next step)
  std::uint64_t revision_ = 1;
};
