#pragma once
#include <vector>

#include "core/Math.h"

/// The points a convex-hull collider keeps of a mesh: all of them for a small mesh; for a big
/// one, its support points in a fixed set of 256 directions, which keeps the hull's shape to
/// within a few percent and costs a fraction in every contact test. In mesh units (the node's
/// scale applies later). A pure function: the slicing worker makes the hulls of cut parts with
/// it, so the main thread only hands them to the physics engine.
std::vector<Vec3> ConvexHullPoints(const std::vector<Vec3>& points);
