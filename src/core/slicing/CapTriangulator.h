#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

/// Triangulates plane regions bounded by closed loops (the caps of a cut): several separate
/// regions, each with any number of holes. Holes are joined to their region by bridges, then
/// the polygon is ear-clipped. Points on a loop are never dropped, even where they lie on a
/// straight line, so the triangles share every edge of the loops (no T-junctions).
class CapTriangulator {
 public:
  /// `points` holds the loops one after another; loop k spans [loopStarts[k], loopStarts[k+1])
  /// (the last one runs to the end). Counter-clockwise loops bound regions, clockwise loops are
  /// holes in the smallest region around them. Appends counter-clockwise triangles (indices into
  /// `points`) to `out`. `tolerance`: distance under which a point counts as on a line or as the
  /// same point. Returns false when some region could not be filled completely (degenerate or
  /// self-crossing loops); what could be filled is still appended.
  static bool Triangulate(const std::vector<glm::dvec2>& points, const std::vector<std::uint32_t>& loopStarts,
                          double tolerance, std::vector<std::uint32_t>& out);
};
