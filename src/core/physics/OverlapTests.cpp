#include "core/physics/OverlapTests.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "core/physics/PhysicsBody.h"

namespace {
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

enum class Verdict { Touching, Apart, Unsure };

/// Two spheres (each a point core inside its margin) touch exactly when their centres are within
/// both radii and the touch distance. The general tests below measure the same distance through
/// the shapes' frames and differ from it only by rounding, so outside a band a thousand times
/// wider than that rounding their answer is known; inside the band they decide.
Verdict SpheresTouching(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                        const btTransform& tb) {
  if (a.getShapeType() != SPHERE_SHAPE_PROXYTYPE || b.getShapeType() != SPHERE_SHAPE_PROXYTYPE)
    return Verdict::Unsure;
  const btScalar reach = a.getMargin() + b.getMargin() + kTouchDistance;
  const btScalar reach2 = reach * reach;
  const btScalar d2 = (tb.getOrigin() - ta.getOrigin()).length2();
  constexpr btScalar kBand = btScalar(1e-5);
  if (d2 < reach2 * (1 - kBand)) return Verdict::Touching;
  if (d2 > reach2 * (1 + kBand)) return Verdict::Apart;
  return Verdict::Unsure;
}
}  // namespace

void OverlapAlgorithm::Update(const btCollisionObject& a, const btCollisionObject& b) {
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
  const Verdict spheres = SpheresTouching(sa, ta, sb, tb);
  if (spheres == Verdict::Apart) return;
  if (spheres == Verdict::Touching || SurelyTouching(sa, ta, sb, tb) || SurelyTouching(sb, tb, sa, ta)) {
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

bool IsOverlapPair(const PhysicsBody& a, const PhysicsBody& b, const btCollisionObject& oa,
                   const btCollisionObject& ob) {
  return !a.dynamic && !b.dynamic && (a.trigger || b.trigger) && oa.getCollisionShape()->isConvex() &&
         ob.getCollisionShape()->isConvex();
}
