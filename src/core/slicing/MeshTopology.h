#pragma once
#include <cstdint>
#include <vector>

#include "core/geometry/Mesh.h"

/// Shape questions about triangle meshes that are independent of their vertex attributes:
/// vertices at the same place (seams split for normals or uvs) count as one.
namespace MeshTopology {

/// Largest side of the axis-aligned bounds of `positions` (0 for none).
double Extent(const std::vector<Vec3>& positions);

/// For each vertex, the index of the first vertex within `tolerance` (per axis) of it, itself
/// when none comes earlier.
std::vector<std::uint32_t> WeldPositions(const std::vector<Vec3>& positions, double tolerance);

/// The tolerance the slicer welds and snaps with: a millionth of the mesh's extent.
double DefaultTolerance(const Mesh& mesh);

/// True when, after welding, every edge of a non-degenerate triangle is shared by exactly two
/// triangles that run along it in opposite directions (a closed, consistently oriented,
/// edge-manifold surface). `weld` is the result of `WeldPositions`; indices must be valid.
bool IsClosed(const Mesh& mesh, const std::vector<std::uint32_t>& weld);
/// `IsClosed` for vertices at exactly one position only: what a renderer or a collider sees
/// of the surface, so a gap of any width between two triangles makes it open. False for
/// out-of-range indices.
bool IsClosed(const Mesh& mesh);

/// Signed enclosed volume (positive for outward-facing counter-clockwise triangles).
double Volume(const Mesh& mesh);

}  // namespace MeshTopology
