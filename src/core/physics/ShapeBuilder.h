#pragma once
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "core/Math.h"
#include "core/physics/ColliderShape.h"

/// The engine shape of a collider's shape at a node's scale; null when there is nothing to
/// collide with (an empty mesh). A triangle mesh keeps its vertex data in `meshData`.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& s, const Vec3& scale,
                                             std::unique_ptr<btStridingMeshInterface>& meshData);
/// Smallest width of a convex shape over the axes and diagonals of its own frame (an estimate
/// for hulls, exact for boxes, spheres and capsules); 0 for other shapes.
float Thickness(const btCollisionShape& shape);
/// A point inside a convex shape's core (the shape less its margin), in the shape's frame: the
/// centre of the points of a hull, the origin of the other shapes.
btVector3 InsidePoint(const btCollisionShape& shape);
/// Depth of a convex shape along a unit direction (its extent from back to front).
float DepthAlong(const btCollisionShape& shape, const btTransform& t, const btVector3& dir);
