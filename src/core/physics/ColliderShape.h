#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"

struct Mesh;

/// Plain description of a collider's shape in the node's local space, before the node's scale;
/// the physics adapter builds its engine shape from it.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };
  Kind kind = Kind::Box;
  /// Box: half the size along each axis.
  Vec3 halfExtents{0.5f};
  /// Sphere and capsule radius.
  float radius = 0.5f;
  /// Capsule: total height including both caps, along `axis` (0 = X, 1 = Y, 2 = Z).
  float height = 2.0f;
  int axis = 1;
  /// Convex and triangle meshes.
  std::shared_ptr<const Mesh> mesh;
  /// Convex meshes: `ConvexHullPoints` of `mesh` when already made (empty: made from `mesh`).
  std::shared_ptr<const std::vector<Vec3>> hullPoints;
  /// Offset of the shape's centre from the node's origin (local units).
  Vec3 center{0.0f};
};
