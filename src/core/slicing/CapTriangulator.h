#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

/// Triangulates plane regions bounded by closed loops (the caps of a cut): several separate
/// regions, each with any number of holes. Holes are joined to their region by bridges, then
/// the polygon is ear-clipped. Every decision is an exact orientation test on the given
/// coordinates (no tolerance), so collinear and coincident points are told apart from real
/// turns. Points on a loop are never dropped: a point on a straight stretch becomes a corner of
/// the triangles along that stretch, so the triangles share every edge of the loops (no
/// T-junctions); a point at the same place as its neighbour shares that neighbour's triangles.
class CapTriangulator {
 public:
  /// `points` holds the loops one after another; loop k spans [loopStarts[k], loopStarts[k+1])
  /// (the last one runs to the end). Counter-clockwise loops bound regions, clockwise loops are
  /// holes in the smallest region around them. Appends counter-clockwise triangles (indices into
  /// `points`, each of positive area) to `out`. Returns true when the loops were simple and the
  /// fill covers each region exactly once; false when they were not (crossing or zero-area
  /// loops, a hole outside every region): what could be filled is still appended.
  static bool Triangulate(const std::vector<glm::dvec2>& points, const std::vector<std::uint32_t>& loopStarts,
                          std::vector<std::uint32_t>& out);

  /// Exact sign of the turn a → b → c: 1 counter-clockwise, -1 clockwise, 0 collinear (also
  /// when two of the points coincide). Exact for all finite coordinates short of overflow.
  static int Orientation(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c);
};
