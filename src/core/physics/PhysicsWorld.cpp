#include "core/physics/PhysicsWorld.h"
#include "core/physics/ConvexHullPoints.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/physics/Collider.h"
#include "core/physics/Collision.h"
#include "core/physics/RigidBody.h"
#include "core/render/Mesh.h"

namespace {
constexpr float kMaxRayLength = 1.0e5f;
// A manifold point counts as touching up to this separation; Bullet keeps points a little
// beyond contact, and those must not start an overlap.
constexpr float kTouchDistance = 1.0e-4f;
constexpr float kDefaultMargin = 0.04f;
constexpr float kMeshMargin = 0.005f;

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
float MaxAbs(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}
}  // namespace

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
  btVector3 delta{0, 0, 0};  // motion of this step (kinematic colliders)
  float thickness = 0;       // smallest width of the shape (0 for triangle meshes)
  bool moved = false;
  bool changed = false;  // moved, rebuilt or rescaled in this step (non-dynamic bodies)
  // Whether anyone may hear this collider's trigger / collision enters, as of `hearStep`
  // (no game code runs during the engine's step, so one answer serves the whole step).
  std::uint64_t hearStep = 0;
  bool mayHearTriggers = false;
  bool mayHearCollisions = false;
  btTransform previous;
};

namespace {
/// Set of pair keys (never 0) that keeps its storage from step to step: open addressing over a
/// power-of-two table, so a step's inserts allocate nothing once it has grown.
class PairSet {
 public:
  /// True when `key` was not in the set yet.
  bool Insert(std::uint64_t key) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    std::size_t i = Slot(key);
    while (slots_[i] != 0) {
      if (slots_[i] == key) return false;
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = key;
    ++size_;
    return true;
  }
  bool Contains(std::uint64_t key) const {
    if (size_ == 0) return false;
    for (std::size_t i = Slot(key); slots_[i] != 0; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i] == key) return true;
    return false;
  }
  void Clear() {
    if (size_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), 0);
    size_ = 0;
  }
  std::size_t Size() const { return size_; }
  void Swap(PairSet& o) {
    slots_.swap(o.slots_);
    std::swap(size_, o.size_);
  }

 private:
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
  }
  void Grow() {
    std::vector<std::uint64_t> old(std::max<std::size_t>(64, 2 * slots_.size()), 0);
    old.swap(slots_);
    size_ = 0;
    for (std::uint64_t k : old)
      if (k != 0) Insert(k);
  }
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

/// Narrow phase that skips pairs of non-dynamic colliders whose placement relative to each
/// other has not changed since their contacts were last computed (a roller and the items it
/// carries, items lying side by side): their manifold still holds.
struct CachingDispatcher : btCollisionDispatcher {
  explicit CachingDispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {
    setNearCallback(&CachingDispatcher::Near);
  }
  struct Cached {
    btTransform relative;
    std::uint32_t genA = 0, genB = 0;
    std::uint64_t step = 0;
  };
  std::unordered_map<std::uint64_t, Cached> cache;
  std::uint64_t step = 0;

  static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  void Prune() {
    std::erase_if(cache, [&](const auto& kv) { return kv.second.step != step; });
  }
};
}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  CachingDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  std::uint32_t nextSerial = 1;
  PairSet touching;  // pairs touching after the previous step

  struct Contact {
    PhysicsBody* a;
    PhysicsBody* b;
    Vec3 point;
    Vec3 normalOnB;
  };
  std::vector<Contact> contacts;                 // reused between steps
  PairSet current;                               // reused between steps
  std::vector<PhysicsBody*> moved;               // reused between steps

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

/// Smallest width of a convex shape over the axes and diagonals of its own frame (an estimate
/// for hulls, exact for boxes, spheres and capsules).
float Thickness(const btCollisionShape& shape) {
  if (!shape.isConvex()) return 0;
  const auto& convex = static_cast<const btConvexShape&>(shape);
  static const btVector3 kDirs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, -1, 0}, {1, 0, 1},
                                    {1, 0, -1}, {0, 1, 1}, {0, 1, -1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1},
                                    {-1, 1, 1}};
  float best = 1e30f;
  for (btVector3 d : kDirs) {
    d.normalize();
    const btVector3 w = convex.localGetSupportingVertex(d) - convex.localGetSupportingVertex(-d);
    best = std::min(best, static_cast<float>(w.dot(d)));
  }
  return std::max(0.0f, best);
}

std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& s, const Vec3& scale,
                                             std::unique_ptr<btStridingMeshInterface>& meshData) {
  const Vec3 a = glm::abs(scale);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const Vec3 h = glm::max(glm::abs(s.halfExtents) * a, Vec3(1e-4f));
      const float margin = std::min(kDefaultMargin, 0.5f * std::min({h.x, h.y, h.z}));
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      box->setMargin(margin);  // keeps the outer size exact for thin boxes too
      return box;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(s.radius) * MaxAbs(a)));
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(s.axis, 0, 2);
      float across = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, a[i]);
      const float r = std::max(1e-4f, std::abs(s.radius) * across);
      const float cyl = std::max(0.0f, std::abs(s.height) * a[axis] - 2 * r);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderShape::Kind::ConvexMesh: {
      if (!s.mesh || s.mesh->positions.empty()) return nullptr;
      auto hull = std::make_unique<btConvexHullShape>();
      // Points in mesh units, the node's scale as the shape's own scaling: a roller that grows
      // every frame only rescales its hull.
      // A cut part comes with its hull points, made with the cut off the main thread.
      const std::vector<Vec3> made = s.hullPoints ? std::vector<Vec3>{} : ConvexHullPoints(s.mesh->positions);
      for (const Vec3& p : s.hullPoints ? *s.hullPoints : made) hull->addPoint(ToBt(p), false);
      hull->setMargin(kMeshMargin);
      hull->setLocalScaling(ToBt(scale));  // also refreshes its cached box
      return hull;
    }
    case ColliderShape::Kind::TriangleMesh: {
      if (!s.mesh || s.mesh->TriangleCount() == 0) return nullptr;
      auto tm = std::make_unique<btTriangleMesh>(true, false);
      const auto& p = s.mesh->positions;
      const auto& idx = s.mesh->indices;
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= p.size() || idx[i + 1] >= p.size() || idx[i + 2] >= p.size()) continue;
        tm->addTriangle(ToBt(p[idx[i]] * scale), ToBt(p[idx[i + 1]] * scale),
                        ToBt(p[idx[i + 2]] * scale), false);
      }
      if (tm->getNumTriangles() == 0) return nullptr;
      auto shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
      shape->setMargin(kMeshMargin);
      meshData = std::move(tm);
      return shape;
    }
  }
  return nullptr;
}

/// Depth of a convex shape along a unit direction (its extent from back to front).
float DepthAlong(const btCollisionShape& shape, const btTransform& t, const btVector3& dir) {
  if (!shape.isConvex()) return 0;
  const auto& convex = static_cast<const btConvexShape&>(shape);
  const btVector3 local = dir * t.getBasis();
  const btVector3 front = convex.localGetSupportingVertex(local);
  const btVector3 back = convex.localGetSupportingVertex(-local);
  return static_cast<float>((front - back).dot(local));
}
}  // namespace

namespace {
/// Whether a contact of this collider (trigger or solid) can reach anyone: a listener of its
/// enter event or a behaviour of its node that may have the hook (disabled ones too: they may
/// be enabled while the contact lasts).
bool MayHandleContact(PhysicsBody& body, bool trigger, std::uint64_t step) {
  if (body.hearStep != step) {
    const Collider& c = *body.collider;
    body.hearStep = step;
    body.mayHearTriggers = c.onTriggerEnter.ListenerCount() > 0;
    body.mayHearCollisions = c.onCollisionEnter.ListenerCount() > 0;
    for (const auto& comp : c.Node().Components())
      if (const auto* beh = dynamic_cast<const Behaviour*>(comp.get())) {
        body.mayHearTriggers = body.mayHearTriggers || beh->MayHandleTriggers();
        body.mayHearCollisions = body.mayHearCollisions || beh->MayHandleCollisions();
      }
  }
  return trigger ? body.mayHearTriggers : body.mayHearCollisions;
}

/// Drops a pair's contact computation (and its contact points) until it is needed again.
void ForgetContacts(btBroadphasePair& pair, btCollisionDispatcher& d) {
  if (!pair.m_algorithm) return;
  pair.m_algorithm->~btCollisionAlgorithm();
  d.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}

/// Point of the core of a box, capsule or sphere (the shape less its margin) nearest to `p`,
/// both in the shape's frame; false for other shapes.
bool NearestOnCore(const btCollisionShape& shape, const btVector3& p, btVector3& out) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
      out = btVector3(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                      std::clamp(p.z(), -h.z(), h.z()));
      return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      const int axis = cap.getUpAxis();
      const btScalar h = cap.getHalfHeight();
      out = btVector3(0, 0, 0);
      out[axis] = std::clamp(p[axis], -h, h);
      return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      out = btVector3(0, 0, 0);
      return true;
    default:
      return false;
  }
}

/// A quick proof that convex `a` touches `b` (a box, capsule or sphere): the point of a's core
/// farthest toward b's core lies within both margins of it. False proves nothing.
bool SurelyTouching(const btConvexShape& a, const btTransform& ta, const btCollisionShape& b,
                    const btTransform& tb) {
  btVector3 near;
  const btVector3 centre = tb.invXform(ta.getOrigin());
  if (!NearestOnCore(b, centre, near)) return false;
  const btVector3 towards = tb.getBasis() * (near - centre);
  if (towards.length2() < btScalar(1e-12)) return false;
  const btVector3 p = tb.invXform(ta * a.localGetSupportingVertexWithoutMargin(towards * ta.getBasis()));
  NearestOnCore(b, p, near);
  const btScalar reach = a.getMargin() + b.getMargin() + kTouchDistance;
  return (p - near).length2() <= reach * reach;
}

/// Contacts of a pair with a trigger that pushes nothing: only whether the two shapes overlap
/// matters (no contact points to refine, no penetration depth), so one distance query between
/// the shapes' cores answers it. The manifold holds one point while they overlap, none otherwise,
/// which is all the contact collection after the step reads of a trigger pair.
struct OverlapAlgorithm : btCollisionAlgorithm {
  OverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObject* a,
                   const btCollisionObject* b)
      : btCollisionAlgorithm(ci), manifold(m_dispatcher->getNewManifold(a, b)) {}
  ~OverlapAlgorithm() override { m_dispatcher->releaseManifold(manifold); }
  void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                        const btDispatcherInfo&, btManifoldResult*) override {}
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override { out.push_back(manifold); }

  /// Tests the pair at its current poses and keeps the answer in the manifold.
  void Update(const btCollisionObject& a, const btCollisionObject& b) {
    const auto& sa = static_cast<const btConvexShape&>(*a.getCollisionShape());
    const auto& sb = static_cast<const btConvexShape&>(*b.getCollisionShape());
    const btTransform& ta = a.getWorldTransform();
    const btTransform& tb = b.getWorldTransform();
    manifold->clearManifold();
    // Boxes apart (they include the margins): nothing to compute.
    btVector3 loA, hiA, loB, hiB;
    sa.getAabb(ta, loA, hiA);
    sb.getAabb(tb, loB, hiB);
    if (!TestAabbAgainstAabb2(loA, hiA, loB, hiB)) return;
    if (SurelyTouching(sa, ta, sb, tb) || SurelyTouching(sb, tb, sa, ta)) {
      btManifoldPoint p(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), 0);
      p.m_positionWorldOnA = ta.getOrigin();
      p.m_positionWorldOnB = tb.getOrigin();
      manifold->addManifoldPoint(p);
      return;
    }
    btGjkEpaSolver2::sResults r;
    const btVector3 guess = tb.getOrigin() - ta.getOrigin();
    const bool apart = btGjkEpaSolver2::Distance(&sa, ta, &sb, tb, guess, r);
    // Not apart: the cores overlap, or the query failed, which happens when they just touch.
    const btScalar gap = apart ? r.distance - sa.getMargin() - sb.getMargin() : btScalar(-kTouchDistance);
    if (gap > kTouchDistance) return;
    const btVector3 onB = apart ? r.witnesses[1] : tb.getOrigin();
    const btVector3 normal = apart && r.distance > 0 ? r.normal : btVector3(0, 1, 0);
    btManifoldPoint p(ta.invXform(apart ? r.witnesses[0] : ta.getOrigin()), tb.invXform(onB), normal,
                      std::min(gap, btScalar(0)));
    p.m_positionWorldOnA = apart ? r.witnesses[0] : ta.getOrigin();
    p.m_positionWorldOnB = onB;
    manifold->addManifoldPoint(p);
  }

  btPersistentManifold* manifold;
};

bool IsOverlapPair(const PhysicsBody& a, const PhysicsBody& b, const btCollisionObject& oa,
                   const btCollisionObject& ob) {
  return !a.dynamic && !b.dynamic && (a.trigger || b.trigger) && oa.getCollisionShape()->isConvex() &&
         ob.getCollisionShape()->isConvex();
}
}  // namespace

void CachingDispatcher::Near(btBroadphasePair& pair, btCollisionDispatcher& d,
                             const btDispatcherInfo& info) {
  auto& self = static_cast<CachingDispatcher&>(d);
  auto* oa = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* ob = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  auto* a = static_cast<PhysicsBody*>(oa->getUserPointer());
  auto* b = static_cast<PhysicsBody*>(ob->getUserPointer());
  if (!oa->isActive() && !ob->isActive()) return;  // both asleep: their contacts stand
  // Colliders of one node are one object: they never touch each other.
  if (a && b && a->node == b->node) return;
  // Two colliders that push nothing (neither is a dynamic body), whose contact no behaviour
  // or listener of either side may handle, need no contacts at all: a roller on the ground.
  if (a && b && !a->dynamic && !b->dynamic) {
    const bool trigger = a->trigger || b->trigger;
    if (!MayHandleContact(*a, trigger, self.step) && !MayHandleContact(*b, trigger, self.step)) {
      ForgetContacts(pair, d);
      return;
    }
  }
  const bool overlapOnly = a && b && IsOverlapPair(*a, *b, *oa, *ob);
  if (overlapOnly && (!pair.m_algorithm || typeid(*pair.m_algorithm) != typeid(OverlapAlgorithm))) {
    ForgetContacts(pair, d);
    btCollisionAlgorithmConstructionInfo ci(&d, 0);
    pair.m_algorithm = new (d.allocateCollisionAlgorithm(sizeof(OverlapAlgorithm))) OverlapAlgorithm(ci, oa, ob);
    self.cache.erase(PairKey(a->serial, b->serial));
  }
  if (!a || !b || a->dynamic || b->dynamic || !pair.m_algorithm) {
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  const std::uint64_t key = PairKey(a->serial, b->serial);
  const bool flipped = a->serial > b->serial;
  const btTransform rel = flipped ? ob->getWorldTransform().inverseTimes(oa->getWorldTransform())
                                  : oa->getWorldTransform().inverseTimes(ob->getWorldTransform());
  const std::uint32_t genA = flipped ? b->generation : a->generation;
  const std::uint32_t genB = flipped ? a->generation : b->generation;
  auto it = self.cache.find(key);
  if (it != self.cache.end() && it->second.genA == genA && it->second.genB == genB) {
    const btTransform& c = it->second.relative;
    const btMatrix3x3 db = c.getBasis() - rel.getBasis();
    // Within a tenth of a millimetre: node chains far from the origin carry that much
    // rounding from step to step. The test is against the last computed placement, so
    // the error never adds up.
    const bool same = (c.getOrigin() - rel.getOrigin()).length2() < 1e-8f &&
                      db[0].length2() + db[1].length2() + db[2].length2() < 1e-8f;
    if (same) {
      it->second.step = self.step;
      return;  // unchanged: the manifold from the last computation stands
    }
  }
  if (overlapOnly)
    static_cast<OverlapAlgorithm*>(pair.m_algorithm)->Update(*oa, *ob);
  else
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
  self.cache[key] = Cached{rel, genA, genB, self.step};
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  for (auto& row : layerMatrix_) row = 0xFFFFFFFFu;
  impl_->world.setGravity(ToBt(gravity_));
  // Static colliders moved by their nodes get their boxes refreshed one by one in Sync.
  impl_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& b : impl_->bodies) {
    if (b->object) impl_->world.removeCollisionObject(b->object.get());
    b->collider->physics_ = nullptr;
    b->collider->body_ = nullptr;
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
  if (c.body_) return;
  auto body = std::make_unique<PhysicsBody>();
  body->collider = &c;
  body->node = &c.Node();
  body->serial = impl_->nextSerial++;
  body->index = impl_->bodies.size();
  c.body_ = body.get();
  c.physics_ = this;
  impl_->bodies.push_back(std::move(body));
}

void PhysicsWorld::Detach(Collider& c) {
  PhysicsBody* b = c.body_;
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
  c.body_ = nullptr;
  c.physics_ = nullptr;
}

void PhysicsWorld::BodyChanged(RigidBody& rb) {
  for (auto& c : rb.Node().Components())
    if (auto* col = dynamic_cast<Collider*>(c.get()))
      if (col->body_) col->body_->dirty = true;
}

PhysicsBody* PhysicsWorld::BodyOf(const RigidBody& rb) const {
  auto* col = rb.Node().GetComponent<Collider>();
  if (!col || !col->body_ || !col->body_->rigid || col->body_->rb.Get() != &rb) return nullptr;
  return col->body_;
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
  const std::uint32_t* layerMatrix = layerMatrix_;
  const Vec3 gravity = gravity_;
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
  b.rbRevision = rb ? rb->revision_ : 0;

  ColliderShape shape = c.Shape();
  if (rb && rb->mass > 0 && !rb->isKinematic && shape.kind == ColliderShape::Kind::TriangleMesh)
    shape.kind = ColliderShape::Kind::ConvexMesh;  // a moving body needs a convex shape
  b.shape = BuildShape(shape, scale, b.meshData);
  b.offset = shape.center * scale;
  if (!b.shape) return;  // nothing to collide with (e.g. an empty mesh)
  b.thickness = Thickness(*b.shape);
  minThickness_ = std::min(minThickness_, b.thickness);

  const Vec3 pos = node.Position();
  const Quat rot = node.Rotation();
  btTransform t(ToBt(rot), ToBt(pos + rot * b.offset));
  b.nodePos = pos;
  b.nodeRot = rot;
  b.previous = t;
  b.moved = false;

  const bool dynamic = rb && rb->mass > 0 && !rb->isKinematic;
  b.dynamic = dynamic;
  if (rb) {
    btVector3 inertia(0, 0, 0);
    const float mass = dynamic ? rb->mass : 0.0f;
    if (dynamic) b.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
    info.m_startWorldTransform = t;
    info.m_linearDamping = std::clamp(rb->drag, 0.0f, 1.0f);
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

  const int group = static_cast<int>(1u << static_cast<unsigned>(b.layer));
  const int mask = static_cast<int>(layerMatrix[b.layer]);
  if (b.rigid) {
    impl.world.addRigidBody(b.rigid, group, mask);
    if (dynamic) {
      if (!rb->useGravity) {
        b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rigid->setGravity(btVector3(0, 0, 0));
      } else {
        b.rigid->setGravity(ToBt(gravity));
      }
      if (rb->velocitySet_) b.rigid->setLinearVelocity(ToBt(rb->velocity_));
      if (rb->angularSet_) b.rigid->setAngularVelocity(ToBt(rb->angularVelocity_));
      if (rb->pendingImpulse_ != Vec3(0.0f)) b.rigid->applyCentralImpulse(ToBt(rb->pendingImpulse_));
      if (rb->pendingForce_ != Vec3(0.0f)) b.rigid->applyCentralForce(ToBt(rb->pendingForce_));
    }
    rb->velocitySet_ = rb->angularSet_ = false;
    rb->pendingImpulse_ = rb->pendingForce_ = Vec3(0.0f);
  } else {
    impl.world.addCollisionObject(&o, group, mask);
  }
}

void PhysicsWorld::Step(float dt) {
  Impl& I = *impl_;
  stats_ = {};
  // 1. Nodes to engine. The bodies, their colliders and nodes lie all over the heap and the
  // walk is bound by fetching them: the next bodies are fetched ahead.
  std::vector<PhysicsBody*>& moved = I.moved;
  moved.clear();
  const std::size_t count = I.bodies.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 8 < count) __builtin_prefetch(I.bodies[i + 8].get());
    if (i + 4 < count) {
      const PhysicsBody& ahead = *I.bodies[i + 4];
      __builtin_prefetch(ahead.collider);
      __builtin_prefetch(ahead.node);
      __builtin_prefetch(ahead.object.get());
    }
    if (i + 2 < count)
      if (const SceneNode* parent = I.bodies[i + 2]->node->Parent()) __builtin_prefetch(parent);
    PhysicsBody& b = *I.bodies[i];
    Collider& c = *b.collider;
    SceneNode& node = *b.node;
    Vec3 pos, scale;
    Quat rot;
    node.WorldPose(pos, rot, scale);
    b.moved = false;
    b.changed = false;
    b.delta = btVector3(0, 0, 0);
    const std::uint64_t rev = c.ShapeRevision();
    RigidBody* rb = b.rb.Get();
    const bool rbGone = b.rb.Life() && !rb;
    const bool rebuild = b.dirty || rbGone || rev != b.shapeRevision || b.layer != node.Layer() ||
                         b.trigger != c.IsTrigger() || (rb && rb->revision_ != b.rbRevision);
    if (!rebuild && b.scale != scale && b.object && !b.dynamic &&
        b.shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
      b.shape->setLocalScaling(ToBt(scale));
      static_cast<btConvexHullShape&>(*b.shape).recalcLocalAabb();
      b.scale = scale;
      b.offset = c.Center() * scale;
      b.thickness = Thickness(*b.shape);
      minThickness_ = std::min(minThickness_, b.thickness);
      ++b.generation;  // cached contacts of the old size no longer hold
      b.nodePos = Vec3(NAN);  // place it again below
      b.changed = true;
    } else if (rebuild || b.scale != scale) {
      Rebuild(b, scale);
      b.changed = true;
      continue;
    }
    if (!b.object) continue;
    if (pos == b.nodePos && rot == b.nodeRot) continue;
    btTransform t(ToBt(rot), ToBt(pos + rot * b.offset));
    b.nodePos = pos;
    b.nodeRot = rot;
    if (b.dynamic) {  // moved by code: teleport
      b.rigid->setWorldTransform(t);
      b.rigid->setInterpolationWorldTransform(t);
      b.rigid->activate(true);
      continue;
    }
    b.previous = b.object->getWorldTransform();
    b.delta = t.getOrigin() - b.previous.getOrigin();
    b.moved = b.changed = true;
    b.object->setWorldTransform(t);
    I.world.updateSingleAabb(b.object.get());
    moved.push_back(&b);
  }
  stats_.bodies = I.bodies.size();
  // A collider that stayed where it was sleeps through the step: the engine neither refreshes
  // its box nor tests it against other sleepers (their contacts stand as last computed), and it
  // does not keep the dynamic bodies resting on it awake. Moving ones (and new shapes) wake.
  for (auto& up : I.bodies) {
    PhysicsBody& b = *up;
    if (b.dynamic || !b.object) continue;
    const int state = b.changed ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
    if (b.object->getActivationState() == state) continue;
    b.object->forceActivationState(state);
    if (b.changed) I.WakePartners(b.object.get());
    if (!b.changed && b.rigid) {  // what the engine would measure for a kinematic body at rest
      b.rigid->setLinearVelocity(btVector3(0, 0, 0));
      b.rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
  }

  // 2. Simulation and contacts at the new poses.
  ++I.dispatcher.step;
  I.world.stepSimulation(dt, 0);
  I.dispatcher.Prune();

  I.contacts.clear();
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
      if (I.current.Insert(PairKey(a->serial, b->serial)))
        I.contacts.push_back({a, b, FromBt(p.getPositionWorldOnB()), FromBt(p.m_normalWorldOnB)});
      break;
    }
  }

  // 3. Sweeps: a collider that moved farther than its own depth along the motion could have
  // stepped over a thin object; every object its shape crossed counts as touched this step.
  for (PhysicsBody* b : moved) {
    const btScalar dist = b->delta.length();
    if (dist < 1e-6f || !b->shape->isConvex()) continue;
    const btVector3 dir = b->delta / dist;
    const btTransform& to = b->object->getWorldTransform();
    // Shorter than its own depth plus the thinnest shape around: nothing can be stepped over.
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
      if (I.current.Insert(PairKey(b->serial, h.body->serial)))
        I.contacts.push_back({b, h.body, h.point, h.normal});
    }
  }

  // 4. Dynamic bodies to their nodes.
  for (auto& up : I.bodies) {
    PhysicsBody& b = *up;
    if (!b.dynamic || !b.rigid) continue;
    const btTransform& t = b.rigid->getWorldTransform();
    const Quat rot = FromBt(t.getRotation());
    const Vec3 pos = FromBt(t.getOrigin()) - rot * b.offset;
    SceneNode& node = b.collider->Node();
    node.SetPosition(pos);
    node.SetRotation(rot);
    b.nodePos = node.Position();
    b.nodeRot = node.Rotation();
  }

  // 5. Pairs that began this step, handed out after the engine is done.
  struct Began {
    Ref<Collider> a, b;
    Ref<RigidBody> rbA, rbB;
    Vec3 point, normalOnB, velA, velB;
  };
  std::vector<Began> began;
  for (auto& c : I.contacts) {
    const std::uint64_t key = PairKey(c.a->serial, c.b->serial);
    if (I.touching.Contains(key)) continue;
    began.push_back({Ref<Collider>(c.a->collider), Ref<Collider>(c.b->collider), c.a->rb, c.b->rb,
                     c.point, c.normalOnB, VelocityOf(*c.a), VelocityOf(*c.b)});
  }
  I.touching.Swap(I.current);
  stats_.touchingPairs = I.touching.Size();

  auto behavioursOf = [](SceneNode& n) {
    std::vector<Ref<Behaviour>> out;
    for (auto& comp : n.Components())
      if (auto* beh = dynamic_cast<Behaviour*>(comp.get())) out.emplace_back(beh);
    return out;
  };
  // Every hook and listener runs under the world's guard (a throw is logged and ends only that
  // call; frees wait for the end of the frame); a behaviour or collider that is disabled or
  // marked for destruction hears nothing.
  auto hears = [](const Behaviour* h) { return h && h->IsActiveAndEnabled() && !h->IsMarkedForDestruction(); };
  for (auto& e : began) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) continue;
    const bool trigger = a->IsTrigger() || b->IsTrigger();
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& selfRef = side == 0 ? e.a : e.b;
      const Ref<Collider>& otherRef = side == 0 ? e.b : e.a;
      Collider* self = selfRef.Get();
      Collider* other = otherRef.Get();
      if (!self || !other) break;
      if (trigger) {
        for (auto& beh : behavioursOf(self->Node())) {
          if (!otherRef) break;
          if (Behaviour* h = beh.Get(); hears(h)) {
            world_.RunHook(*h, "OnTriggerEnter", [h, other] { h->OnTriggerEnter(*other); });
            ++stats_.events;
          }
        }
        if (Collider* s = selfRef.Get(); hears(s) && otherRef)
          world_.RunHook(*s, "onTriggerEnter", [s, other] { s->onTriggerEnter.Invoke(*other); });
      } else {
        Collision col;
        col.collider = other;
        col.node = &other->Node();
        col.rigidbody = (side == 0 ? e.rbB : e.rbA).Get();
        col.thisCollider = self;
        col.point = e.point;
        col.normal = side == 0 ? e.normalOnB : -e.normalOnB;  // Bullet: on B, toward A
        col.relativeVelocity = side == 0 ? e.velB - e.velA : e.velA - e.velB;
        for (auto& beh : behavioursOf(self->Node())) {
          if (!otherRef) break;
          if (Behaviour* h = beh.Get(); hears(h)) {
            world_.RunHook(*h, "OnCollisionEnter", [h, &col] { h->OnCollisionEnter(col); });
            ++stats_.events;
          }
        }
        if (Collider* s = selfRef.Get(); hears(s) && otherRef)
          world_.RunHook(*s, "onCollisionEnter", [s, &col] { s->onCollisionEnter.Invoke(col); });
      }
    }
  }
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
  PhysicsBody* b = c.body_;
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
