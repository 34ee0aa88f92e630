#pragma once
#include "core/geometry/Mesh.h"

/// Procedural meshes, each centred on the origin, with normals and uvs, closed and wound
/// counter-clockwise seen from outside. Sphere, capsule and roller share the vertices of their
/// seams, so they are watertight by index (every edge belongs to exactly two triangles); box and
/// cylinder split vertices at their sharp edges for flat shading.
namespace mesh_factory {
/// Box of `size`, four vertices per face.
Mesh Box(const Vec3& size);
/// Cylinder along Y with flat caps, `segments` around (>= 3).
Mesh Cylinder(float radius, float height, int segments);
/// UV sphere, `segments` around (>= 3) and `rings` pole to pole (>= 2).
Mesh Sphere(float radius, int segments, int rings);
/// Capsule along Y, `height` end to end (at least 2 × radius), `rings` per half-sphere cap.
Mesh Capsule(float radius, float height, int segments, int rings);
/// The roller's body: a barrel along X, `width` end to end, flat ends with rounded rims.
/// Defaults give about 2,000 triangles.
Mesh Roller(float radius, float width, int segments = 48, int rings = 10);
/// Recomputes smooth vertex normals from the triangles.
void ComputeNormals(Mesh& m);
/// True when every edge (by vertex index) belongs to exactly two triangles, which run it in
/// opposite directions.
bool IsClosed(const Mesh& m);
}  // namespace mesh_factory
