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

enum class Verdict { Touching, Apart, Unsure };

/// Least extent of the core of a box, capsule or sphere along a unit direction (in its frame)
/// from its centre.
btScalar CoreExtent(const btCollisionShape& shape, const btVector3& n) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
      return h.x() * std::abs(n.x()) + h.y() * std::abs(n.y()) + h.z() * std::abs(n.z());
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      return cap.getHalfHeight() * std::abs(n[cap.getUpAxis()]);
    }
    default:
      return 0;
  }
}

/// Whether the segment from `s0` to `s1` passes within `reach` of the core of a box or sphere
/// (in its frame); false for other shapes, and sometimes for a box it passes just within reach
/// of (near the core's edges and corners).
bool SegmentWithin(const btCollisionShape& shape, const btVector3& s0, const btVector3& s1,
                   btScalar reach) {
  const btVector3 d = s1 - s0;
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar dd = d.length2();
    const btScalar t = dd > 0 ? std::clamp(-s0.dot(d) / dd, btScalar(0), btScalar(1)) : btScalar(0);
    return (s0 + d * t).length2() <= reach * reach;
  }
  if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  // The core grown by reach/√3 on every side lies within reach of the core.
  const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin() +
                      btVector3(1, 1, 1) * (reach * btScalar(0.57735));
  btScalar lo = 0, hi = 1;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < btScalar(1e-12)) {
      if (std::abs(s0[k]) > h[k]) return false;
      continue;
    }
    btScalar t0 = (-h[k] - s0[k]) / d[k], t1 = (h[k] - s0[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return false;
  }
  return true;
}

/// Quick proofs about convex `a` (with `inside` a point of its core, in its frame) and `b` (a
/// box, capsule or sphere), from the point of a's core farthest toward b's core:
/// - touching, when that point lies within both margins of b's core, or when the segment to it
///   from `inside` (which lies in a's core) passes well within them;
/// - apart, when b's core lies beyond the plane through that point across the direction by
///   clearly more than both margins: the plane parts the cores.
/// Otherwise nothing is proved. The distance query answers with the distance between two points
/// of the shapes, never less than the true one, which settles "apart"; it may stop up to
/// kGjkSlack above the true distance, hence the wide berth "touching" keeps.
Verdict Probe(const btConvexShape& a, const btTransform& ta, const btVector3& inside,
              const btCollisionShape& b, const btTransform& tb) {
  btVector3 near;
  const btVector3 centre = tb.invXform(ta.getOrigin());
  if (!NearestOnCore(b, centre, near)) return Verdict::Unsure;
  const btVector3 towards = tb.getBasis() * (near - centre);
  if (towards.length2() < btScalar(1e-12)) return Verdict::Unsure;
  const btVector3 p = tb.invXform(ta * a.localGetSupportingVertexWithoutMargin(towards * ta.getBasis()));
  const btVector3 far = p;
  NearestOnCore(b, p, near);
  const btScalar reach = a.getMargin() + b.getMargin() + kTouchDistance;
  if ((p - near).length2() <= reach * reach) return Verdict::Touching;
  constexpr btScalar kSafe = btScalar(1e-3);
  // The distance query stops once a new support point comes within a centimetre of an old one.
  constexpr btScalar kGjkSlack = btScalar(0.0101);
  const btScalar surely = reach * (1 - kSafe) - kGjkSlack;
  if (surely > 0 && SegmentWithin(b, tb.invXform(ta * inside), far, surely)) return Verdict::Touching;
  const btVector3 n = (near - centre).normalized();  // towards, in b's frame
  const btScalar gap = -CoreExtent(b, n) - n.dot(far);
  if (gap > reach * (1 + kSafe) + kSafe * (std::abs(n.dot(far)) + far.length())) return Verdict::Apart;
  return Verdict::Unsure;
}

/// Whether the plane across `axis` (a unit direction in a's frame, from a toward b) parts the
/// cores of `a` and `b` by clearly more than both margins and the touch distance, which proves
/// them apart as the distance query would find them. Any direction makes a sound proof; the one
/// the last query of the pair found between them makes a likely one while they move little.
bool PartedAlong(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                 const btTransform& tb, const btVector3& axis) {
  const btTransform rel = ta.inverseTimes(tb);  // b's frame in a's
  const btScalar maxA = axis.dot(a.localGetSupportingVertexWithoutMargin(axis));
  const btScalar minB = axis.dot(rel * b.localGetSupportingVertexWithoutMargin(-(axis * rel.getBasis())));
  const btScalar reach = a.getMargin() + b.getMargin() + kTouchDistance;
  constexpr btScalar kSafe = btScalar(1e-3);
  return minB - maxA > reach * (1 + kSafe) + kSafe * (std::abs(maxA) + std::abs(minB));
}

/// Two spheres (each a point core inside its margin) touch exactly when their centres are within
/// both radii and the touch distance. The general tests below measure the same distance through
/// the shapes' frames and differ from it only by rounding, so outside a band a thousand times
/// wider than that rounding their answer is known; inside the band they decide.
Verdict SpheresTouching(const btSphereShape& a, const btTransform& ta, const btSphereShape& b,
                        const btTransform& tb) {
  const btScalar reach = a.getRadius() + b.getRadius() + kTouchDistance;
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
  // Boxes apart (they include the margins): nothing to compute. Two spheres (the most common
  // pair: rows of pickups) get theirs as the shapes make them, centre ± radius, without calls.
  const bool spheres = sa.getShapeType() == SPHERE_SHAPE_PROXYTYPE && sb.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  btVector3 loA, hiA, loB, hiB;
  if (spheres) {
    const btScalar ra = static_cast<const btSphereShape&>(sa).getRadius();
    const btScalar rb = static_cast<const btSphereShape&>(sb).getRadius();
    const btVector3 extentA(ra, ra, ra), extentB(rb, rb, rb);
    loA = ta.getOrigin() - extentA;
    hiA = ta.getOrigin() + extentA;
    loB = tb.getOrigin() - extentB;
    hiB = tb.getOrigin() + extentB;
  } else {
    sa.getAabb(ta, loA, hiA);
    sb.getAabb(tb, loB, hiB);
  }
  if (!TestAabbAgainstAabb2(loA, hiA, loB, hiB)) return;
  Verdict v = spheres ? SpheresTouching(static_cast<const btSphereShape&>(sa), ta,
                                        static_cast<const btSphereShape&>(sb), tb)
                      : Verdict::Unsure;
  if (v == Verdict::Apart) return;
  const auto* pa = static_cast<const PhysicsBody*>(a.getUserPointer());
  const auto* pb = static_cast<const PhysicsBody*>(b.getUserPointer());
  if (v == Verdict::Unsure) v = Probe(sa, ta, pa->inside, sb, tb);
  if (v == Verdict::Unsure) v = Probe(sb, tb, pb->inside, sa, ta);
  if (v == Verdict::Apart) return;
  if (v == Verdict::Touching) {
    btManifoldPoint p(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), 0);
    p.m_positionWorldOnA = ta.getOrigin();
    p.m_positionWorldOnB = tb.getOrigin();
    manifold->addManifoldPoint(p);
    return;
  }
  if (hasAxis && PartedAlong(sa, ta, sb, tb, axis)) return;
  btGjkEpaSolver2::sResults r;
  const btVector3 guess = tb.getOrigin() - ta.getOrigin();
  const bool apart = btGjkEpaSolver2::Distance(&sa, ta, &sb, tb, guess, r);
  if (apart) {
    const btVector3 between = (r.witnesses[1] - r.witnesses[0]) * ta.getBasis();
    if (between.length2() > btScalar(1e-12)) {
      axis = between.normalized();
      hasAxis = true;
    }
  }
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
