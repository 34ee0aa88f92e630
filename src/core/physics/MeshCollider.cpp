/*
 * Chooses the mesh behind a collider and signals when it changes. Mesh and revision follow the
 * same precedence, so the node's MeshSource moves the counter only while it is the one asked for
 * the mesh.
 */
#include "core/physics/MeshCollider.h"

#include "core/SceneNode.h"
#include "core/data/TypeBuilder.h"
#include "core/geometry/Mesh.h"
#include "core/geometry/MeshSource.h"

void MeshCollider::SetConvex(bool c) {
  if (c == convex) return;
  convex = c;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> m, std::shared_ptr<const std::vector<Vec3>> hullPoints) {
  own_ = std::move(m);
  // Hull points are kept only together with the mesh they were made from.
  ownHull_ = own_ ? std::move(hullPoints) : nullptr;
  ShapeChanged();
}

std::shared_ptr<const Mesh> MeshCollider::SharedMesh() const {
  if (own_) return own_;
  if (mesh.kind != MeshKind::None) {
    if (!built_) built_ = mesh.Build();
    return built_;
  }
  if (auto* r = Node().GetComponent<MeshSource>()) return r->SharedMesh();
  return nullptr;
}

std::uint64_t MeshCollider::MeshRevision() const {
  std::uint64_t rev = Collider::ShapeRevision();
  // The multiplier keeps the two counters from blending: plainly added, revisions 2 and 1 would
  // look the same as 1 and 2.
  if (!own_ && mesh.kind == MeshKind::None)
    if (auto* r = Node().GetComponent<MeshSource>())
      rev += r->MeshRevision() * 0x9E3779B97F4A7C15ull;  // follows the drawn mesh's edits
  return rev;
}

ColliderShape MeshCollider::Shape() const {
  ColliderShape s;
  s.kind = convex ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::TriangleMesh;
  s.mesh = SharedMesh();
  // For any other mesh hullPoints stays null, which leaves the hull to be made from the mesh.
  if (own_) s.hullPoints = ownHull_;
  s.center = center;
  return s;
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& b) {
  b.Inherit<Collider>().Field("convex", &MeshCollider::convex).Field("mesh", &MeshCollider::mesh);
}
