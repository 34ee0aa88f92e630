#pragma once
#include "core/geometry/Mesh.h"
#include "core/slicing/Plane.h"

/// How a plane cut of a mesh ended.
enum class CutStatus {
  Sliced,          ///< both parts made
  Missed,          ///< the plane leaves the whole mesh on one side (touching it is missing it)
  BadPlane,        ///< zero or non-finite normal
  BadDistance,     ///< the plane's distance is not finite
  BadCoordinates,  ///< a NaN or infinite vertex position
  NotClosed,       ///< the mesh encloses no volume: open or non-manifold edges, mixed winding
  Malformed,       ///< no triangles, indices out of range, attribute arrays of the wrong length
  CapFailed,       ///< the cut face could not be filled (a self-intersecting mesh)
  Faulted,         ///< the cut stopped with an error (out of memory, say)
};

/// Why a plane cannot cut anything (BadPlane, BadDistance), or Sliced when it can.
CutStatus PlaneStatus(const Plane& plane);

/// Short English description of a status, for log lines.
const char* ToString(CutStatus status);

/// The two parts of a cut, in the mesh's own space; both empty unless `status` is Sliced.
struct MeshCutResult {
  CutStatus status = CutStatus::Missed;
  Mesh negative;  ///< the part behind the plane (signed distance <= 0), capped
  Mesh positive;  ///< the part in front of the plane, capped
  bool Sliced() const { return status == CutStatus::Sliced; }
};

/// Plane cut of a closed triangle mesh into two closed meshes. Vertices closer to the plane
/// than a millionth of the mesh's extent count as on it, so cuts through vertices, along edges
/// and along faces make no slivers; a plane that only touches the mesh misses it. Side
/// triangles keep their vertices' normals, uvs and blend-shape offsets (interpolated where an
/// edge is cut); the cut faces get the plane's normal (outward for each part) and uvs in mesh
/// units of the plane. Pure function of its inputs: safe on any thread.
class MeshSlicer {
 public:
  static MeshCutResult Cut(const Mesh& mesh, const Plane& plane);
};
