/*
 * Checks that the triangulator fills flat regions exactly and that its orientation test gives the
 * right sign where rounding would lose it. Each region's loops are flattened into one point list
 * with start indices, triangulated, and compared with the input by edges and by area. Edges are
 * matched by position and not by index, because several regions hold the same point more than
 * once.
 */
#include "core/slicing/CapTriangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {
using P = glm::dvec2;

struct Region {
  const char* name;
  std::vector<std::vector<P>> loops;  // counter-clockwise regions, clockwise holes
  // A negative value asks the test to compute the area from the first loop, so it suits only
  // regions without holes.
  double area;
};

/// The fill of a region: every triangle turns left, the triangles' boundary is exactly the
/// loops' edges (comparing points by position) and their areas add up to the region's.
void ExpectExactFill(const Region& r) {
  SCOPED_TRACE(r.name);
  std::vector<P> pts;
  std::vector<std::uint32_t> starts, tris;
  for (const auto& loop : r.loops) {
    // Taken before the points are appended, so it is the index of the loop's first point: loops of
    // 5 and 4 points give starts 0 and 5.
    starts.push_back(static_cast<std::uint32_t>(pts.size()));
    pts.insert(pts.end(), loop.begin(), loop.end());
  }
  EXPECT_TRUE(CapTriangulator::Triangulate(pts, starts, tris));
  std::map<std::pair<double, double>, int> id;
  // Numbers positions in order of first sight. For a position already known, emplace inserts
  // nothing and returns the existing entry, so coincident points share one number.
  auto place = [&](std::uint32_t i) { return id.emplace(std::make_pair(pts[i].x, pts[i].y), static_cast<int>(id.size())).first->second; };
  std::map<std::pair<int, int>, int> balance;
  auto add = [&](std::uint32_t a, std::uint32_t b, int sign) {
    const int x = place(a), y = place(b);
    // Counts an edge by direction: 2 to 5 adds the sign, 5 to 2 subtracts it. An edge inside the
    // fill is walked once each way and cancels, and one on the rim is cancelled by the loop's own
    // edge, added with -1. Edges between coincident points have no length and are skipped.
    if (x != y) balance[{std::min(x, y), std::max(x, y)}] += x < y ? sign : -sign;
  };
  double area = 0.0;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const P &a = pts[tris[t]], &b = pts[tris[t + 1]], &c = pts[tris[t + 2]];
    EXPECT_EQ(CapTriangulator::Orientation(a, b, c), 1) << "triangle " << t / 3;
    area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    for (int k = 0; k < 3; ++k) add(tris[t + k], tris[t + (k + 1) % 3], 1);
  }
  for (std::size_t l = 0; l < starts.size(); ++l) {
    const std::uint32_t s = starts[l], e = l + 1 < starts.size() ? starts[l + 1] : static_cast<std::uint32_t>(pts.size());
    for (std::uint32_t i = s; i < e; ++i) add(i, i + 1 == e ? s : i + 1, -1);
  }
  int open = 0;
  for (const auto& [edge, count] : balance) open += count != 0;
  EXPECT_EQ(open, 0);
  EXPECT_NEAR(area, r.area, 1e-12);
}

TEST(CapTriangulatorTest, FillsRegionsWithCollinearAndCoincidentPointsExactly) {
  const std::vector<Region> regions = {
      {"square with points along every side", {{{0, 0}, {0.25, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.75}, {0, 0.5}}}, 1.0},
      {"the same point twice in a row", {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1.0},
      {"two squares touching at a corner, one pinched loop",
       {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}}, 2.0},
      {"a hole touching the rim at a point on a straight side",
       {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}}, {{0, 1}, {1, 1.5}, {1.5, 1}, {1, 0.5}}}, 4.0 - 0.75},
      {"a thin strip whose long sides hold points almost on a line",
       {{{0, 0}, {0.3, 1e-9}, {0.6, -1e-9}, {1, 0}, {1, 0.001}, {0.5, 0.001 + 1e-9}, {0, 0.001}}}, -1},
      {"a hole and points on its sides", {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {{-0.5, -0.5}, {-0.5, 0}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}, {0, -0.5}}}, 3.0},
  };
  // Copied, because a negative area is replaced before the check.
  for (Region r : regions) {
    if (r.area < 0) {  // the shoelace sum
      const auto& l = r.loops[0];
      r.area = 0;
      for (std::size_t i = 0; i < l.size(); ++i) r.area += 0.5 * (l[i].x * l[(i + 1) % l.size()].y - l[(i + 1) % l.size()].x * l[i].y);
    }
    ExpectExactFill(r);
  }
}

TEST(CapTriangulatorTest, OrientationIsExactWhereDoublesRoundToZero) {
  // Points a hair off the line through two others: the rounded determinant is 0 or wrong.
  const P a(0.5, 0.5), b(12.0, 12.0);
  // 2^-48 is the spacing of doubles near 24, so left and right are the closest doubles above and
  // below the line.
  const P left(24.0, 24.0 + std::ldexp(1.0, -48)), right(24.0, 24.0 - std::ldexp(1.0, -48)), on(24.0, 24.0);
  EXPECT_EQ(CapTriangulator::Orientation(a, b, left), 1);
  EXPECT_EQ(CapTriangulator::Orientation(a, b, right), -1);
  EXPECT_EQ(CapTriangulator::Orientation(a, b, on), 0);
  // Two equal points define no line, which counts as collinear.
  EXPECT_EQ(CapTriangulator::Orientation(a, a, on), 0);
}
}  // namespace
