/*
 * Turns a collider description and a node scale into a Bullet shape, and measures finished shapes.
 * Boxes, spheres, capsules and triangle meshes get the scale baked into their dimensions or
 * vertices, while a hull keeps it as local scaling. The measuring functions therefore return sizes
 * and points with the scale already applied. Thickness and DepthAlong rely on support points,
 * which only convex shapes have, and give 0 for the others.
 */
#include "core/physics/ShapeBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/Mesh.h"
#include "core/physics/BulletMath.h"
#include "core/physics/ConvexHullPoints.h"

namespace {
constexpr float kDefaultMargin = 0.04f;
constexpr float kMeshMargin = 0.005f;

float MaxAbs(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }
}  // namespace

// Takes the distance between opposite support points along 13 directions: 3 axes, 6 face diagonals
// and 4 space diagonals. Opposite directions have the same width, so one of each pair is enough. A
// box of 2 × 2 × 0.2 gives 0.2 along z and about 1.56 along (1, 0, 1), so the result is 0.2.
float Thickness(const btCollisionShape& shape) {
  if (!shape.isConvex()) return 0;
  const auto& convex = static_cast<const btConvexShape&>(shape);
  static const btVector3 kDirs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, -1, 0}, {1, 0, 1},
                                    {1, 0, -1}, {0, 1, 1}, {0, 1, -1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1},
                                    {-1, 1, 1}};
  float best = 1e30f;
  for (btVector3 d : kDirs) {
    // The dot product below is a width only for a unit direction; (1, 1, 0) would give it √2 times
    // too large.
    d.normalize();
    const btVector3 w = convex.localGetSupportingVertex(d) - convex.localGetSupportingVertex(-d);
    best = std::min(best, static_cast<float>(w.dot(d)));
  }
  return std::max(0.0f, best);
}

// The triangle mesh shape only points at the data in `meshData`, so the caller must keep that
// alive as long as the shape. The other kinds leave `meshData` untouched.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& s, const Vec3& scale,
                                             std::unique_ptr<btStridingMeshInterface>& meshData) {
  const Vec3 a = glm::abs(scale);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const Vec3 h = glm::max(glm::abs(s.halfExtents) * a, Vec3(1e-4f));
      // At most half the smallest half extent, so a core remains inside the margin: a half extent
      // of 0.02 gives a margin of 0.01, not 0.04.
      const float margin = std::min(kDefaultMargin, 0.5f * std::min({h.x, h.y, h.z}));
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      box->setMargin(margin);  // keeps the outer size exact for thin boxes too
      return box;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(s.radius) * MaxAbs(a)));
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(s.axis, 0, 2);
      // The radius follows the larger scale of the two axes across the capsule; the scale along it
      // affects only the length.
      float across = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, a[i]);
      const float r = std::max(1e-4f, std::abs(s.radius) * across);
      // `height` includes both caps, but Bullet wants the distance between the cap centres: height
      // 2 with radius 0.5 gives 1. A capsule shorter than its two caps gets 0 and acts as a
      // sphere.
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
      // Passing false skips the bounds update for each point; setLocalScaling does it once, so it
      // must follow the last point.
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
      // Leftover indices that do not fill a triangle are ignored, and a triangle with an index
      // past the positions is skipped.
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= p.size() || idx[i + 1] >= p.size() || idx[i + 2] >= p.size()) continue;
        tm->addTriangle(ToBt(p[idx[i]] * scale), ToBt(p[idx[i + 1]] * scale),
                        ToBt(p[idx[i + 2]] * scale), false);
      }
      if (tm->getNumTriangles() == 0) return nullptr;
      auto shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
      shape->setMargin(kMeshMargin);
      // Moving the pointer keeps the mesh at the same address, so the shape's reference stays
      // valid.
      meshData = std::move(tm);
      return shape;
    }
  }
  return nullptr;
}

btVector3 InsidePoint(const btCollisionShape& shape) {
  if (shape.getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) return btVector3(0, 0, 0);
  const auto& hull = static_cast<const btConvexHullShape&>(shape);
  const int n = hull.getNumPoints();
  if (n == 0) return btVector3(0, 0, 0);
  btVector3 sum(0, 0, 0);
  for (int i = 0; i < n; ++i) sum += hull.getScaledPoint(i);
  // The average of points of a convex shape cannot fall outside it.
  return sum / btScalar(n);
}

float DepthAlong(const btCollisionShape& shape, const btTransform& t, const btVector3& dir) {
  if (!shape.isConvex()) return 0;
  const auto& convex = static_cast<const btConvexShape&>(shape);
  // A vector times the basis applies the transpose, which for a rotation is the inverse, so this
  // turns the world direction into the shape's frame. The translation plays no part in an extent.
  const btVector3 local = dir * t.getBasis();
  const btVector3 front = convex.localGetSupportingVertex(local);
  const btVector3 back = convex.localGetSupportingVertex(-local);
  return static_cast<float>((front - back).dot(local));
}
