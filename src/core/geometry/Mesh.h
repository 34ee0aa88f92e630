#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"

/// One blend shape of a mesh: per-vertex position offsets applied with a weight 0..100.
struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaPositions;  ///< one per vertex, in mesh space
};

/// Triangle mesh in the node's local space. Plain data: copyable, safe to hand to a worker
/// thread. Every vertex attribute array has the same length as `positions` (normals and uvs
/// may be empty when unused). `indices` is a triangle list (three per triangle, counter-
/// clockwise seen from outside).
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;
  std::vector<BlendShape> blendShapes;

  std::size_t VertexCount() const { return positions.size(); }
  std::size_t TriangleCount() const { return indices.size() / 3; }
};
