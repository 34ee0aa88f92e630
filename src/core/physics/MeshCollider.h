#pragma once
#include <memory>
#include <vector>

#include "core/Ref.h"
#include "core/geometry/MeshRecipe.h"
#include "core/physics/Collider.h"

struct Mesh;

/// Collider made from a triangle mesh: a convex hull of its vertices (`convex`, required for
/// nodes with a dynamic `RigidBody`), or the triangles themselves for static geometry. The
/// mesh is, in this order: the one given by `SetMesh`, the procedural "mesh" of scene data, or
/// the mesh its node draws (its `MeshSource`, followed when that mesh changes).
class MeshCollider : public Collider {
 public:
  /// Convex hull instead of the exact triangles.
  bool Convex() const { return convex; }
  void SetConvex(bool c);
  /// Uses this mesh (shared, not copied); nullptr goes back to the procedural or renderer mesh.
  /// `hullPoints`, when given, are `ConvexHullPoints` of the mesh, made elsewhere (a worker)
  /// so that the physics step need not make them.
  void SetMesh(std::shared_ptr<const Mesh> mesh, std::shared_ptr<const std::vector<Vec3>> hullPoints = nullptr);
  /// The mesh in use now, or nullptr when there is none.
  std::shared_ptr<const Mesh> SharedMesh() const;
  /// Call after changing the mesh given by `SetMesh` in place (its hull points are dropped).
  void MeshChanged() {
    ownHull_.reset();
    ShapeChanged();
  }
  /// The hull points given with the mesh of `SetMesh`, or nullptr.
  std::shared_ptr<const std::vector<Vec3>> SharedHullPoints() const { return own_ ? ownHull_ : nullptr; }
  ColliderShape Shape() const override;
  /// Counter that also moves when the followed mesh changes.
  std::uint64_t MeshRevision() const;
  std::uint64_t ShapeRevision() const override { return MeshRevision(); }
  /// Scene-data fields: the shared ones plus "convex" and "mesh" (a procedural mesh).
  static void Describe(TypeBuilder<MeshCollider>& b);

 private:
  bool convex = false;
  MeshRecipe mesh;
  std::shared_ptr<const Mesh> own_;
  std::shared_ptr<const std::vector<Vec3>> ownHull_;
  mutable std::shared_ptr<const Mesh> built_;  // from `mesh`, made on first use
};
