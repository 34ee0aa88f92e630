/*
 * Holds the settings of a rigid body and passes motion calls on to the physics world. A setter
 * stores its value and calls Changed, which raises the revision and notifies the physics world.
 * Velocities and forces go straight to the engine body when BodyOf finds one. Otherwise they wait
 * in pending_, which TakePendingMotion hands over and empties.
 */
#include "core/physics/RigidBody.h"

#include <algorithm>
#include <utility>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/PhysicsWorld.h"

RigidBody::~RigidBody() = default;

void RigidBody::Changed() {
  // Raised before the notification, so code reached from BodyChanged already sees the new
  // revision.
  ++revision_;
  GetWorld().Physics().BodyChanged(*this);
}

void RigidBody::SetMass(float m) {
  // A negative mass becomes 0, which IsDynamic and AddForce treat like a kinematic body.
  mass = std::max(0.0f, m);
  Changed();
}
void RigidBody::SetUseGravity(bool on) {
  useGravity = on;
  Changed();
}
void RigidBody::SetKinematic(bool on) {
  isKinematic = on;
  Changed();
}
void RigidBody::SetDrag(float d) {
  drag = std::max(0.0f, d);
  Changed();
}

bool RigidBody::IsDynamic() const {
  return IsActiveAndEnabled() && mass > 0 && !isKinematic &&
         GetWorld().Physics().BodyOf(*this) != nullptr;
}

Vec3 RigidBody::Velocity() const {
  auto& physics = GetWorld().Physics();
  if (PhysicsBody* b = physics.BodyOf(*this)) return physics.VelocityOf(*b);
  // Reads back a velocity set before the body exists; the flag tells a velocity set to zero from
  // one never set.
  return pending_.velocitySet ? pending_.velocity : Vec3(0.0f);
}

void RigidBody::SetVelocity(const Vec3& v) {
  auto& physics = GetWorld().Physics();
  if (PhysicsBody* b = physics.BodyOf(*this)) {
    physics.SetVelocityOf(*b, v);
    return;
  }
  pending_.velocity = v;
  pending_.velocitySet = true;
}

Vec3 RigidBody::AngularVelocity() const {
  auto& physics = GetWorld().Physics();
  if (PhysicsBody* b = physics.BodyOf(*this)) return physics.AngularVelocityOf(*b);
  return pending_.angularSet ? pending_.angularVelocity : Vec3(0.0f);
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  auto& physics = GetWorld().Physics();
  if (PhysicsBody* b = physics.BodyOf(*this)) {
    physics.SetAngularVelocityOf(*b, w);
    return;
  }
  pending_.angularVelocity = w;
  pending_.angularSet = true;
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  // The force is dropped, not queued, so a later switch to dynamic does not release it.
  if (mass <= 0 || isKinematic) return;
  Vec3 impulse(0.0f), continuous(0.0f);
  // The mass-independent modes are multiplied by mass here: with mass 2, a VelocityChange of (0,
  // 3, 0) becomes an impulse of (0, 6, 0), which the engine divides by mass again.
  switch (mode) {
    case ForceMode::Force: continuous = force; break;
    case ForceMode::Acceleration: continuous = force * mass; break;
    case ForceMode::Impulse: impulse = force; break;
    case ForceMode::VelocityChange: impulse = force * mass; break;
  }
  auto& physics = GetWorld().Physics();
  if (PhysicsBody* b = physics.BodyOf(*this)) {
    if (impulse != Vec3(0.0f)) physics.ApplyImpulse(*b, impulse);
    if (continuous != Vec3(0.0f)) physics.ApplyForce(*b, continuous);
    return;
  }
  // Not simulated yet (added this frame): applied when the body is built at the next step.
  pending_.impulse += impulse;
  // Pending forces add up over several calls, whereas a pending velocity is replaced by the latest
  // one.
  pending_.force += continuous;
}

RigidBody::PendingMotion RigidBody::TakePendingMotion() {
  // Resetting while returning ensures that the same impulse is not handed over twice.
  return std::exchange(pending_, PendingMotion{});
}

void RigidBody::OnEnable() { Changed(); }
void RigidBody::OnDisable() { Changed(); }
void RigidBody::OnDestroyed() { Changed(); }

void RigidBody::Describe(TypeBuilder<RigidBody>& b) {
  b.Field("mass", &RigidBody::mass, field_checks::NonNegative)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("drag", &RigidBody::drag, field_checks::NonNegative);
}
