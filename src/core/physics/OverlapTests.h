#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>

struct PhysicsBody;

/// A manifold point counts as touching up to this separation; Bullet keeps points a little
/// beyond contact, and those must not start an overlap.
inline constexpr float kTouchDistance = 1.0e-4f;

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
  void Update(const btCollisionObject& a, const btCollisionObject& b);

  btPersistentManifold* manifold;
  /// The pair's placement (second object in the first's frame, ordered by serial) and both
  /// objects' generations when Update last ran, and the last step that found it unchanged or
  /// ran Update; the dispatcher skips Update while a step finds the placement unchanged.
  struct Placement {
    btTransform relative = btTransform::getIdentity();
    std::uint32_t genA = 0, genB = 0;
    std::uint64_t step = ~std::uint64_t{0} - 1;  // never the step before any step
  };
  Placement placement;
  /// From the first shape toward the second, in the first one's frame, as the last distance
  /// query that found them apart measured it (valid with hasAxis): tried as a parting plane
  /// before the next query.
  btVector3 axis{0, 0, 0};
  bool hasAxis = false;
};

/// Whether a pair is tested for overlap only: neither side pushes (no dynamic body), one is a
/// trigger, and both shapes are convex.
bool IsOverlapPair(const PhysicsBody& a, const PhysicsBody& b, const btCollisionObject& oa,
                   const btCollisionObject& ob);
