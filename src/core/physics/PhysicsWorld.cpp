#include "core/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/physics/BulletMath.h"
#include "core/physics/CachingDispatcher.h"
#include "core/physics/Collider.h"
#include "core/physics/Collision.h"
#include "core/physics/ContactPairSet.h"
#include "core/physics/OverlapTests.h"
#include "core/physics/PhysicsBody.h"
#include "core/physics/RigidBody.h"
#include "core/physics/ShapeBuilder.h"

namespace {
constexpr float kMaxRayLength = 1.0e5f;
}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  CachingDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  std::uint32_t nextSerial = 1;
  ContactPairSet touching;  // pairs touching after the previous step

  struct Contact {
    PhysicsBody* a;
    PhysicsBody* b;
    Vec3 point;
    Vec3 normalOnB;
  };
  // The pairs touching in this step that did not after the previous one, in contact order
  // (reused between steps).
  std::vector<Contact> entered;
  ContactPairSet current;                               // reused between steps
  std::vector<PhysicsBody*> moved;               // reused between steps
  std::vector<PhysicsBody*> dynamic;             // this step's dynamic bodies, in body order

  /// Wakes the sleeping dynamic bodies that share a contact manifold with `o`: one resting on a
  /// collider that starts to move, is rebuilt or goes must not stay asleep in the air.
  void WakePartners(const btCollisionObject* o) {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* other = m->getBody0() == o   ? m->getBody1()
                                       : m->getBody1() == o ? m->getBody0()
                                                            : nullptr;
      if (other && !other->isStaticOrKinematicObject() && !other->isActive())
        const_cast<btCollisionObject*>(other)->activate(true);
    }
  }
};

namespace {
/// Every hit of one convex sweep, skipping the mover, colliders moving with it, and pairs the
/// layer matrix keeps apart.
struct SweepHits : btCollisionWorld::ConvexResultCallback {
  const PhysicsBody* self = nullptr;
  bool solidOnly = false;
  std::uint32_t queryMask = 0xFFFFFFFFu;
  struct Hit {
    PhysicsBody* body;
    float fraction;
    Vec3 point;
    Vec3 normal;
  };
  std::vector<Hit> hits;
  bool closestOnly = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* other = static_cast<PhysicsBody*>(obj->getUserPointer());
    if (!other || other == self) return false;
    if (self && &other->collider->Node() == &self->collider->Node()) return false;
    if ((queryMask & (1u << static_cast<unsigned>(other->layer))) == 0) return false;
    if (solidOnly && other->trigger) return false;
    // Two shapes whose relative motion is shorter than their widths together cannot pass
    // through each other between two poses (e.g. items carried by the same roller).
    if (self && !solidOnly) {
      const btVector3 rel = other->moved ? self->delta - other->delta : self->delta;
      const float reach = self->thickness + other->thickness;
      if (rel.length2() <= reach * reach) return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    auto* other = static_cast<PhysicsBody*>(const_cast<btCollisionObject*>(r.m_hitCollisionObject)->getUserPointer());
    btVector3 n = r.m_hitNormalLocal;
    if (!normalInWorld) n = r.m_hitCollisionObject->getWorldTransform().getBasis() * n;
    hits.push_back({other, static_cast<float>(r.m_hitFraction), FromBt(r.m_hitPointLocal), FromBt(n)});
    if (closestOnly) {
      m_closestHitFraction = r.m_hitFraction;
      return r.m_hitFraction;
    }
    return m_closestHitFraction;  // keep looking: every thin object crossed counts
  }
};

/// Whether a query on the layers of `mask` considers this proxy's collider. Only the query's
/// layers decide; the colliders' own collision masks play no part in queries.
bool QueryAccepts(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers) {
  auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  auto* b = static_cast<const PhysicsBody*>(obj->getUserPointer());
  if (!b) return false;
  if ((mask & (1u << static_cast<unsigned>(b->layer))) == 0) return false;
  return triggers || !b->trigger;
}

struct LayerRay : btCollisionWorld::AllHitsRayResultCallback {
  LayerRay(const btVector3& from, const btVector3& to) : AllHitsRayResultCallback(from, to) {}
  std::uint32_t mask = 0xFFFFFFFFu;
  bool triggers = true;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryAccepts(proxy, mask, triggers);
  }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
  std::uint32_t mask = 0xFFFFFFFFu;
  bool triggers = true;
  std::vector<Collider*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryAccepts(proxy, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > kTouchDistance) return 0;
    for (const btCollisionObjectWrapper* w : {w0, w1}) {
      auto* b = static_cast<PhysicsBody*>(w->getCollisionObject()->getUserPointer());
      if (b && std::find(found.begin(), found.end(), b->collider) == found.end())
        found.push_back(b->collider);
    }
    return 0;
  }
};
}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  for (auto& row : layerMatrix_) row = 0xFFFFFFFFu;
  impl_->world.setGravity(ToBt(gravity_));
  // Static colliders moved by their nodes get their boxes refreshed one by one in PlaceBody.
  impl_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& b : impl_->bodies) {
    if (b->object) impl_->world.removeCollisionObject(b->object.get());
    b->collider->SetAttachment(nullptr, nullptr);
  }
  impl_->bodies.clear();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b->rigid && b->dynamic && b->rb && b->rb->UseGravity()) b->rigid->setGravity(ToBt(g));
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  const auto bitA = 1u << static_cast<unsigned>(a), bitB = 1u << static_cast<unsigned>(b);
  if (collide) {
    layerMatrix_[a] |= bitB;
    layerMatrix_[b] |= bitA;
  } else {
    layerMatrix_[a] &= ~bitB;
    layerMatrix_[b] &= ~bitA;
  }
  for (auto& body : impl_->bodies) body->dirty = true;  // new broadphase masks
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMatrix_[a] & (1u << static_cast<unsigned>(b))) != 0;
}

void PhysicsWorld::Attach(Collider& c) {
  if (c.AttachedBody()) return;
  auto body = std::make_unique<PhysicsBody>();
  body->collider = &c;
  body->node = &c.Node();
  body->serial = impl_->nextSerial++;
  body->index = impl_->bodies.size();
  c.SetAttachment(this, body.get());
  impl_->bodies.push_back(std::move(body));
}

void PhysicsWorld::Detach(Collider& c) {
  PhysicsBody* b = c.AttachedBody();
  if (!b) return;
  if (b->object) {
    impl_->WakePartners(b->object.get());
    impl_->world.removeCollisionObject(b->object.get());
  }
  const std::size_t i = b->index;
  auto& list = impl_->bodies;
  if (i + 1 != list.size()) {
    std::swap(list[i], list.back());
    list[i]->index = i;
  }
  list.pop_back();  // frees b
  c.SetAttachment(nullptr, nullptr);
}

void PhysicsWorld::BodyChanged(RigidBody& rb) {
  for (auto& c : rb.Node().Components())
    if (auto* col = dynamic_cast<Collider*>(c.get()))
      if (PhysicsBody* b = col->AttachedBody()) b->dirty = true;
}

PhysicsBody* PhysicsWorld::BodyOf(const RigidBody& rb) const {
  auto* col = rb.Node().GetComponent<Collider>();
  PhysicsBody* b = col ? col->AttachedBody() : nullptr;
  if (!b || !b->rigid || b->rb.Get() != &rb) return nullptr;
  return b;
}

Vec3 PhysicsWorld::VelocityOf(const PhysicsBody& b) const {
  return b.rigid ? FromBt(b.rigid->getLinearVelocity()) : Vec3(0.0f);
}
void PhysicsWorld::SetVelocityOf(PhysicsBody& b, const Vec3& v) {
  if (!b.rigid) return;
  b.rigid->setLinearVelocity(ToBt(v));
  b.rigid->activate(true);
}
Vec3 PhysicsWorld::AngularVelocityOf(const PhysicsBody& b) const {
  return b.rigid ? FromBt(b.rigid->getAngularVelocity()) : Vec3(0.0f);
}
void PhysicsWorld::SetAngularVelocityOf(PhysicsBody& b, const Vec3& w) {
  if (!b.rigid) return;
  b.rigid->setAngularVelocity(ToBt(w));
  b.rigid->activate(true);
}
void PhysicsWorld::ApplyImpulse(PhysicsBody& b, const Vec3& impulse) {
  if (!b.rigid || !b.dynamic) return;
  b.rigid->applyCentralImpulse(ToBt(impulse));
  b.rigid->activate(true);
}
void PhysicsWorld::ApplyForce(PhysicsBody& b, const Vec3& force) {
  if (!b.rigid || !b.dynamic) return;
  b.rigid->applyCentralForce(ToBt(force));
  b.rigid->activate(true);
}

Bounds PhysicsWorld::BoundsOf(const PhysicsBody& b) const {
  if (!b.object) return Bounds::Empty();
  btVector3 lo, hi;
  b.shape->getAabb(b.object->getWorldTransform(), lo, hi);
  return Bounds{FromBt(lo), FromBt(hi)};
}

// Builds (or rebuilds) the engine object of a body from its collider, node and rigid body.
void PhysicsWorld::Rebuild(PhysicsBody& b, const Vec3& scale) {
  Impl& impl = *impl_;
  Collider& c = *b.collider;
  SceneNode& node = c.Node();
  if (b.object) {
    impl.WakePartners(b.object.get());
    impl.world.removeCollisionObject(b.object.get());
  }
  b.object.reset();
  b.rigid = nullptr;
  b.shape.reset();
  b.meshData.reset();
  b.dirty = false;
  ++b.generation;
  b.shapeRevision = c.ShapeRevision();
  b.scale = scale;
  b.layer = std::clamp(node.Layer(), 0, 31);
  b.trigger = c.IsTrigger();

  // The body drives only the first collider of its node.
  RigidBody* rb = node.GetComponent<RigidBody>();
  if (rb && (!rb->IsActiveAndEnabled() || node.GetComponent<Collider>() != &c)) rb = nullptr;
  b.rb = Ref<RigidBody>(rb);
  b.rbRevision = rb ? rb->Revision() : 0;

  ColliderShape shape = c.Shape();
  if (rb && rb->Mass() > 0 && !rb->IsKinematic() && shape.kind == ColliderShape::Kind::TriangleMesh)
    shape.kind = ColliderShape::Kind::ConvexMesh;  // a moving body needs a convex shape
  b.shape = BuildShape(shape, scale, b.meshData);
  b.offset = shape.center * scale;
  if (!b.shape) return;  // nothing to collide with (e.g. an empty mesh)
  MeasureShape(b);

  const Vec3 pos = node.Position();
  const Quat rot = node.Rotation();
  btTransform t(ToBt(rot), ToBt(pos + rot * b.offset));
  b.nodePos = pos;
  b.nodeRot = rot;
  b.previous = t;
  b.moved = false;
  MakeObject(b, rb);
  AddObject(b, rb);
}

// The engine object of a built shape at its start pose: a rigid body when the node has one (of no
// mass unless it is dynamic), otherwise a plain collision object; anything not dynamic is
// kinematic and never sleeps on its own.
void PhysicsWorld::MakeObject(PhysicsBody& b, const RigidBody* rb) {
  const btTransform& t = b.previous;
  const bool dynamic = rb && rb->Mass() > 0 && !rb->IsKinematic();
  b.dynamic = dynamic;
  if (rb) {
    btVector3 inertia(0, 0, 0);
    const float mass = dynamic ? rb->Mass() : 0.0f;
    if (dynamic) b.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
    info.m_startWorldTransform = t;
    info.m_linearDamping = std::clamp(rb->Drag(), 0.0f, 1.0f);
    auto body = std::make_unique<btRigidBody>(info);
    b.rigid = body.get();
    b.object = std::move(body);
  } else {
    b.object = std::make_unique<btCollisionObject>();
    b.object->setCollisionShape(b.shape.get());
    b.object->setWorldTransform(t);
  }
  btCollisionObject& o = *b.object;
  o.setUserPointer(&b);
  int flags = o.getCollisionFlags();
  if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  if (!dynamic) o.setActivationState(DISABLE_DEACTIVATION);
}

// Adds the engine object to the world on its layer, and hands a dynamic body the gravity and
// the velocities, impulses and forces its RigidBody took while it had no engine object.
void PhysicsWorld::AddObject(PhysicsBody& b, RigidBody* rb) {
  Impl& impl = *impl_;
  const int group = static_cast<int>(1u << static_cast<unsigned>(b.layer));
  const int mask = static_cast<int>(layerMatrix_[b.layer]);
  if (!b.rigid) {
    impl.world.addCollisionObject(b.object.get(), group, mask);
    return;
  }
  impl.world.addRigidBody(b.rigid, group, mask);
  const RigidBody::PendingMotion pending = rb->TakePendingMotion();
  if (b.dynamic) {
    if (!rb->UseGravity()) {
      b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.rigid->setGravity(btVector3(0, 0, 0));
    } else {
      b.rigid->setGravity(ToBt(gravity_));
    }
    if (pending.velocitySet) b.rigid->setLinearVelocity(ToBt(pending.velocity));
    if (pending.angularSet) b.rigid->setAngularVelocity(ToBt(pending.angularVelocity));
    if (pending.impulse != Vec3(0.0f)) b.rigid->applyCentralImpulse(ToBt(pending.impulse));
    if (pending.force != Vec3(0.0f)) b.rigid->applyCentralForce(ToBt(pending.force));
  }
}

/// A pair that began touching in this step, held by references: a hook may destroy either side.
struct PhysicsWorld::BeganContact {
  Ref<Collider> a, b;
  Ref<RigidBody> rbA, rbB;
  Vec3 point, normalOnB, velA, velB;
};

void PhysicsWorld::Step(float dt) {
  stats_ = {};
  SyncFromNodes();
  Simulate(dt);
  CollectContacts();
  SweepMovers();
  PosesToNodes();
  const std::vector<BeganContact> began = DiffContacts();
  Dispatch(began);
}

namespace {
/// The bodies, their colliders and nodes lie all over the heap and the walk over them is bound
/// by fetching them: the bodies a few places ahead of `i` are fetched early.
void PrefetchAhead(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, std::size_t i) {
  const std::size_t count = bodies.size();
  if (i + 8 < count) __builtin_prefetch(bodies[i + 8].get());
  if (i + 4 < count) {
    const PhysicsBody& ahead = *bodies[i + 4];
    __builtin_prefetch(ahead.collider);
    __builtin_prefetch(ahead.node);
    __builtin_prefetch(ahead.object.get());
  }
  if (i + 2 < count)
    if (const SceneNode* parent = bodies[i + 2]->node->Parent()) __builtin_prefetch(parent);
}

/// Whether the engine object of `b` must be built anew: its collider, node or rigid body
/// changed something the object was built from.
inline bool NeedsRebuild(const PhysicsBody& b) {
  const Collider& c = *b.collider;
  const RigidBody* rb = b.rb.Get();
  const bool rbGone = b.rb.Life() && !rb;
  return b.dirty || rbGone || c.ShapeRevision() != b.shapeRevision || b.layer != b.node->Layer() ||
         b.trigger != c.IsTrigger() || (rb && rb->Revision() != b.rbRevision);
}
}  // namespace

// Every body in turn takes its node's pose and, unless dynamic, the sleep state that follows
// (a body's sleep state depends on no other body's pose, so one walk serves both).
void PhysicsWorld::SyncFromNodes() {
  Impl& I = *impl_;
  I.moved.clear();
  I.dynamic.clear();
  const std::size_t count = I.bodies.size();
  for (std::size_t i = 0; i < count; ++i) {
    PrefetchAhead(I.bodies, i);
    PhysicsBody& b = *I.bodies[i];
    b.moved = false;  // and its delta stands for nothing until PlaceBody sets both
    b.changed = false;
    // Most bodies stand still: the test that they do stays here, the work goes to SyncBody.
    // A node that has not moved since its pose was last taken has the pose, scale included,
    // that the engine object already has.
    const bool rebuild = NeedsRebuild(b);
    if (rebuild || !b.nodeVersionKnown || b.node->TransformVersion() != b.nodeVersion) SyncBody(b, rebuild);
    if (b.dynamic) {
      if (b.rigid) I.dynamic.push_back(&b);
    } else if (b.object) {
      SetSleepState(b);
    }
  }
  stats_.bodies = I.bodies.size();
}

void PhysicsWorld::SyncBody(PhysicsBody& b, bool rebuild) {
  SceneNode& node = *b.node;
  Vec3 pos, scale;
  Quat rot;
  node.WorldPose(pos, rot, scale);
  b.nodeVersion = node.TransformVersion();
  b.nodeVersionKnown = true;
  if (!rebuild && b.scale != scale && b.object && !b.dynamic &&
      b.shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
    RescaleHull(b, scale);
  } else if (rebuild || b.scale != scale) {
    Rebuild(b, scale);
    b.changed = true;
    return;
  }
  if (!b.object) return;
  if (pos == b.nodePos && rot == b.nodeRot) return;
  PlaceBody(b, pos, rot);
}

// A hull collider whose node only changed its scale keeps its points and takes the new scale.
// What the sweeps and the overlap tests read of a body's new shape.
void PhysicsWorld::MeasureShape(PhysicsBody& b) {
  b.thickness = Thickness(*b.shape);
  b.inside = InsidePoint(*b.shape);
  minThickness_ = std::min(minThickness_, b.thickness);
}

void PhysicsWorld::RescaleHull(PhysicsBody& b, const Vec3& scale) {
  b.shape->setLocalScaling(ToBt(scale));
  static_cast<btConvexHullShape&>(*b.shape).recalcLocalAabb();
  b.scale = scale;
  b.offset = b.collider->Center() * scale;
  MeasureShape(b);
  ++b.generation;  // cached contacts of the old size no longer hold
  b.nodePos = Vec3(NAN);  // to be placed again
  b.changed = true;
}

// Puts the engine object at its node's new pose: a dynamic body is teleported; any other
// collider moves, and remembers where from for the sweeps.
void PhysicsWorld::PlaceBody(PhysicsBody& b, const Vec3& pos, const Quat& rot) {
  btTransform t(ToBt(rot), ToBt(pos + rot * b.offset));
  b.nodePos = pos;
  b.nodeRot = rot;
  if (b.dynamic) {  // moved by code: teleport
    b.rigid->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    b.rigid->activate(true);
    return;
  }
  b.previous = b.object->getWorldTransform();
  b.delta = t.getOrigin() - b.previous.getOrigin();
  b.moved = b.changed = true;
  b.object->setWorldTransform(t);
  impl_->world.updateSingleAabb(b.object.get());
  impl_->moved.push_back(&b);
}

// A collider that stayed where it was sleeps through the step: the engine neither refreshes
// its box nor tests it against other sleepers (their contacts stand as last computed), and it
// does not keep the dynamic bodies resting on it awake. Moving ones (and new shapes) wake.
void PhysicsWorld::SetSleepState(PhysicsBody& b) {
  const int state = b.changed ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
  if (b.object->getActivationState() == state) return;
  b.object->forceActivationState(state);
  if (b.changed) impl_->WakePartners(b.object.get());
  if (!b.changed && b.rigid) {  // what the engine would measure for a kinematic body at rest
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::Simulate(float dt) {
  Impl& I = *impl_;
  ++I.dispatcher.step;
  I.world.stepSimulation(dt, 0);
  I.dispatcher.Prune();
}

// The pairs touching at the new poses, in manifold order, each once; those that did not touch
// after the previous step are kept with their first touching point.
void PhysicsWorld::CollectContacts() {
  Impl& I = *impl_;
  I.entered.clear();
  I.current.Clear();
  const int manifolds = I.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = I.dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > kTouchDistance) continue;
      auto* a = static_cast<PhysicsBody*>(m->getBody0()->getUserPointer());
      auto* b = static_cast<PhysicsBody*>(m->getBody1()->getUserPointer());
      if (!a || !b) break;
      const std::uint64_t key = ContactPairSet::Key(a->serial, b->serial);
      if (I.current.Insert(key) && !I.touching.Contains(key))
        I.entered.push_back({a, b, FromBt(p.getPositionWorldOnB()), FromBt(p.m_normalWorldOnB)});
      break;
    }
  }
}

// A collider that moved farther than its own depth along the motion could have stepped over a
// thin object; every object its shape crossed counts as touched this step, nearest first.
void PhysicsWorld::SweepMovers() {
  Impl& I = *impl_;
  for (PhysicsBody* b : I.moved) {
    const btScalar dist = b->delta.length();
    if (dist < 1e-6f || !b->shape->isConvex()) continue;
    // Shorter than its own depth plus the thinnest shape around: nothing can be stepped over.
    // A depth is never negative, so a move within the thinnest shape alone needs no depth.
    if (dist <= minThickness_) continue;
    const btVector3 dir = b->delta / dist;
    const btTransform& to = b->object->getWorldTransform();
    if (dist <= DepthAlong(*b->shape, to, dir) + minThickness_) continue;
    ++stats_.sweeps;
    btTransform from = to;
    from.setOrigin(b->previous.getOrigin());
    SweepHits hits;
    hits.self = b;
    hits.m_collisionFilterGroup = b->object->getBroadphaseHandle()->m_collisionFilterGroup;
    hits.m_collisionFilterMask = b->object->getBroadphaseHandle()->m_collisionFilterMask;
    I.world.convexSweepTest(static_cast<const btConvexShape*>(b->shape.get()), from, to, hits, 0);
    std::stable_sort(hits.hits.begin(), hits.hits.end(),
                     [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
    for (auto& h : hits.hits) {
      if (!h.body) continue;
      const std::uint64_t key = ContactPairSet::Key(b->serial, h.body->serial);
      if (I.current.Insert(key) && !I.touching.Contains(key)) I.entered.push_back({b, h.body, h.point, h.normal});
    }
  }
}

void PhysicsWorld::PosesToNodes() {
  for (PhysicsBody* body : impl_->dynamic) {
    PhysicsBody& b = *body;
    const btTransform& t = b.rigid->getWorldTransform();
    const Quat rot = FromBt(t.getRotation());
    const Vec3 pos = FromBt(t.getOrigin()) - rot * b.offset;
    SceneNode& node = b.collider->Node();
    node.SetPosition(pos);
    node.SetRotation(rot);
    b.nodePos = node.Position();
    b.nodeRot = node.Rotation();
    b.nodeVersion = node.TransformVersion();
    b.nodeVersionKnown = true;
  }
}

// The pairs touching now that did not touch after the previous step, in contact order; the
// pairs touching now become the ones the next step compares with.
std::vector<PhysicsWorld::BeganContact> PhysicsWorld::DiffContacts() {
  Impl& I = *impl_;
  std::vector<BeganContact> began;
  for (auto& c : I.entered) {
    began.push_back({Ref<Collider>(c.a->collider), Ref<Collider>(c.b->collider), c.a->rb, c.b->rb,
                     c.point, c.normalOnB, VelocityOf(*c.a), VelocityOf(*c.b)});
  }
  I.touching.Swap(I.current);
  stats_.touchingPairs = I.touching.Size();
  return began;
}

namespace {
std::vector<Ref<Behaviour>> BehavioursOf(SceneNode& n) {
  std::vector<Ref<Behaviour>> out;
  for (auto& comp : n.Components())
    if (Behaviour* beh = comp->AsBehaviour()) out.emplace_back(beh);
  return out;
}
// A behaviour or collider that is disabled or marked for destruction hears nothing.
bool Hears(const Behaviour* h) { return h && h->IsActiveAndEnabled() && !h->IsMarkedForDestruction(); }
}  // namespace

// Every hook and listener runs under the world's guard (a throw is logged and ends only that
// call; frees wait for the end of the frame), once per side of each pair that began.
void PhysicsWorld::Dispatch(const std::vector<BeganContact>& began) {
  for (auto& e : began) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) continue;
    const bool trigger = a->IsTrigger() || b->IsTrigger();
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& selfRef = side == 0 ? e.a : e.b;
      const Ref<Collider>& otherRef = side == 0 ? e.b : e.a;
      if (!selfRef.Get() || !otherRef.Get()) break;
      if (trigger)
        DispatchTriggerEnter(selfRef, otherRef);
      else
        DispatchCollisionEnter(e, side);
    }
  }
}

void PhysicsWorld::DispatchTriggerEnter(const Ref<Collider>& selfRef, const Ref<Collider>& otherRef) {
  Collider* other = otherRef.Get();
  for (auto& beh : BehavioursOf(selfRef.Get()->Node())) {
    if (!otherRef) break;
    if (Behaviour* h = beh.Get(); Hears(h)) {
      world_.RunHook(*h, "OnTriggerEnter", [h, other] { h->OnTriggerEnter(*other); });
      ++stats_.events;
    }
  }
  if (Collider* s = selfRef.Get(); Hears(s) && otherRef)
    world_.RunHook(*s, "onTriggerEnter", [s, other] { s->onTriggerEnter.Invoke(*other); });
}

// `side` 0 tells collider a of the pair about b, 1 tells b about a.
void PhysicsWorld::DispatchCollisionEnter(const BeganContact& e, int side) {
  const Ref<Collider>& selfRef = side == 0 ? e.a : e.b;
  const Ref<Collider>& otherRef = side == 0 ? e.b : e.a;
  Collider* self = selfRef.Get();
  Collider* other = otherRef.Get();
  Collision col;
  col.collider = other;
  col.node = &other->Node();
  col.rigidbody = (side == 0 ? e.rbB : e.rbA).Get();
  col.thisCollider = self;
  col.point = e.point;
  col.normal = side == 0 ? e.normalOnB : -e.normalOnB;  // Bullet: on B, toward A
  col.relativeVelocity = side == 0 ? e.velB - e.velA : e.velA - e.velB;
  for (auto& beh : BehavioursOf(self->Node())) {
    if (!otherRef) break;
    if (Behaviour* h = beh.Get(); Hears(h)) {
      world_.RunHook(*h, "OnCollisionEnter", [h, &col] { h->OnCollisionEnter(col); });
      ++stats_.events;
    }
  }
  if (Collider* s = selfRef.Get(); Hears(s) && otherRef)
    world_.RunHook(*s, "onCollisionEnter", [s, &col] { s->onCollisionEnter.Invoke(col); });
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, TriggerInteraction triggers) {
  auto all = RaycastAll(origin, direction, maxDistance, mask, triggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, LayerMask mask,
                                                 TriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || mask.value == 0 || !(maxDistance > 0)) return out;
  const Vec3 dir = direction / len;
  const float reach = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  LayerRay ray(from, to);
  ray.mask = mask.value;
  ray.triggers = triggers == TriggerInteraction::Collide;
  impl_->world.rayTest(from, to, ray);
  for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
    auto* b = static_cast<PhysicsBody*>(ray.m_collisionObjects[i]->getUserPointer());
    if (!b) continue;
    RaycastHit h;
    h.collider = b->collider;
    h.point = FromBt(ray.m_hitPointWorld[i]);
    h.normal = FromBt(ray.m_hitNormalWorld[i]);
    h.distance = static_cast<float>(ray.m_hitFractions[i]) * reach;
    out.push_back(h);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  // A triangle mesh reports each triangle crossed; keep one hit per collider.
  std::vector<RaycastHit> unique;
  for (auto& h : out)
    if (std::none_of(unique.begin(), unique.end(), [&](auto& u) { return u.collider == h.collider; }))
      unique.push_back(h);
  return unique;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   LayerMask mask, TriggerInteraction triggers) {
  btSphereShape sphere(std::max(1e-4f, radius));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollect cb;
  cb.mask = mask.value;
  cb.triggers = triggers == TriggerInteraction::Collide;
  impl_->world.contactTest(&probe, cb);
  return cb.found;
}

bool PhysicsWorld::SweepCollider(Collider& c, const Vec3& from, const Quat& rotation,
                                 const Vec3& motion, LayerMask mask, RaycastHit& hit,
                                 Vec3& hitNormal) {
  PhysicsBody* b = c.AttachedBody();
  if (!b || !b->shape || !b->shape->isConvex() || glm::length(motion) < 1e-7f) return false;
  const btTransform t0(ToBt(rotation), ToBt(from + rotation * b->offset));
  btTransform t1 = t0;
  t1.setOrigin(t0.getOrigin() + ToBt(motion));
  SweepHits hits;
  hits.self = b;
  hits.solidOnly = true;
  hits.closestOnly = true;
  hits.queryMask = mask.value;
  hits.m_collisionFilterGroup = b->object->getBroadphaseHandle()->m_collisionFilterGroup;
  hits.m_collisionFilterMask = -1;
  impl_->world.convexSweepTest(static_cast<const btConvexShape*>(b->shape.get()), t0, t1, hits, 0);
  if (hits.hits.empty()) return false;
  auto best = std::min_element(hits.hits.begin(), hits.hits.end(),
                               [](auto& x, auto& y) { return x.fraction < y.fraction; });
  hit.collider = best->body->collider;
  hit.point = best->point;
  hit.normal = best->normal;
  hit.distance = best->fraction * glm::length(motion);
  hitNormal = best->normal;
  return true;
}
