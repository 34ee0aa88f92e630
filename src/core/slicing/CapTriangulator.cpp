#include "core/slicing/CapTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace {
using P = glm::dvec2;

/// Twice the signed area of (a, b, c): positive when they turn left (counter-clockwise).
double Cross(const P& a, const P& b, const P& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

/// A polygon as a circular doubly linked list of nodes; a node refers to a point, and bridges
/// add second nodes for the points they join.
class Polygon {
 public:
  Polygon(const std::vector<P>& points, double tolerance) : pts_(points), tol_(tolerance) {}

  /// Adds a loop as its own ring; returns one of its nodes.
  std::uint32_t AddRing(std::uint32_t first, std::uint32_t end) {
    const std::uint32_t base = static_cast<std::uint32_t>(point_.size());
    for (std::uint32_t i = first; i < end; ++i) {
      const std::uint32_t n = static_cast<std::uint32_t>(point_.size());
      point_.push_back(i);
      prev_.push_back(i == first ? base + (end - first) - 1 : n - 1);
      next_.push_back(i + 1 == end ? base : n + 1);
    }
    return base;
  }

  /// Joins the ring of `hole` (clockwise) into the ring of `outer` through a bridge from the
  /// hole's rightmost node to a node of the outer ring it can see. False when none is found.
  bool MergeHole(std::uint32_t outer, std::uint32_t hole) {
    RefreshConvexity(outer);
    std::uint32_t h = hole;
    for (std::uint32_t n = next_[hole]; n != hole; n = next_[n]) {
      const P& a = At(n);
      const P& b = At(h);
      if (a.x > b.x || (a.x == b.x && a.y < b.y)) h = n;
    }
    const std::uint32_t m = FindBridge(outer, h);
    if (m == kNone) return false;
    Split(m, h);
    return true;
  }

  /// Ear-clips the ring holding `start`; appends point-index triangles. False when a
  /// non-degenerate rest could not be clipped.
  bool Clip(std::uint32_t start, std::vector<std::uint32_t>& out) {
    std::uint32_t count = 1;
    for (std::uint32_t n = next_[start]; n != start; n = next_[n]) ++count;
    RefreshConvexity(start);
    bool ok = true;
    std::uint32_t cur = start, stop = start;
    while (count > 3) {
      if (convex_[cur] && IsEar(cur, start)) {
        const std::uint32_t nx = next_[cur];
        Emit(cur, out);
        start = Remove(cur);
        --count;
        cur = nx;
        stop = cur;
        continue;
      }
      cur = next_[cur];
      if (cur != stop) continue;
      // A full turn without an ear: only rounding or a self-touching loop gets here. Clip the
      // largest convex corner so the fill still ends; the result may overlap slightly.
      std::uint32_t best = kNone;
      double bestArea = 0.0;
      std::uint32_t n = cur;
      for (std::uint32_t i = 0; i < count; ++i, n = next_[n]) {
        const double area = Cross(At(prev_[n]), At(n), At(next_[n]));
        if (convex_[n] && area > bestArea) {
          bestArea = area;
          best = n;
        }
      }
      ok = false;
      if (best == kNone) return false;  // only a flat rest of zero area is left
      const std::uint32_t nx = next_[best];
      Emit(best, out);
      start = Remove(best);
      --count;
      cur = stop = nx;
    }
    if (count == 3) {
      if (IsConvex(cur)) Emit(cur, out);
      else if (std::fabs(Cross(At(prev_[cur]), At(cur), At(next_[cur]))) > tol_ * tol_) ok = false;
    }
    return ok;
  }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  const P& At(std::uint32_t n) const { return pts_[point_[n]]; }
  void RefreshConvexity(std::uint32_t start) {
    convex_.assign(point_.size(), 0);
    std::uint32_t n = start;
    do {
      convex_[n] = IsConvex(n);
      n = next_[n];
    } while (n != start);
  }
  bool Same(const P& a, const P& b) const { return std::fabs(a.x - b.x) <= tol_ && std::fabs(a.y - b.y) <= tol_; }

  /// Convex corner: the node lies more than the tolerance to the left of the line from its
  /// predecessor to its successor. Flat corners are not convex and are never clipped as ears.
  bool IsConvex(std::uint32_t n) const {
    const P& a = At(prev_[n]);
    const P& b = At(n);
    const P& c = At(next_[n]);
    return Cross(a, b, c) > tol_ * glm::length(c - a);
  }

  /// Inside the triangle or within the tolerance of its sides.
  bool InTriangle(const P& a, const P& b, const P& c, const P& p) const {
    return Cross(a, b, p) >= -tol_ * glm::length(b - a) && Cross(b, c, p) >= -tol_ * glm::length(c - b) &&
           Cross(c, a, p) >= -tol_ * glm::length(a - c);
  }

  bool IsEar(std::uint32_t b, std::uint32_t start) const {
    const std::uint32_t an = prev_[b], cn = next_[b];
    const P& a = At(an);
    const P& bp = At(b);
    const P& c = At(cn);
    const double minX = std::min({a.x, bp.x, c.x}) - tol_, maxX = std::max({a.x, bp.x, c.x}) + tol_;
    const double minY = std::min({a.y, bp.y, c.y}) - tol_, maxY = std::max({a.y, bp.y, c.y}) + tol_;
    // Only corners that are not convex can lie inside an ear of a simple polygon; flat ones
    // count, so that points on the new diagonal keep it from cutting past them.
    std::uint32_t n = start;
    do {
      if (!convex_[n] && n != an && n != b && n != cn) {
        const P& p = At(n);
        if (p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY && !Same(p, a) && !Same(p, bp) &&
            !Same(p, c) && InTriangle(a, bp, c, p))
          return false;
      }
      n = next_[n];
    } while (n != start);
    return true;
  }

  void Emit(std::uint32_t b, std::vector<std::uint32_t>& out) const {
    out.push_back(point_[prev_[b]]);
    out.push_back(point_[b]);
    out.push_back(point_[next_[b]]);
  }

  /// Unlinks a node and refreshes its neighbours' convexity; returns a node still in the ring.
  std::uint32_t Remove(std::uint32_t n) {
    const std::uint32_t a = prev_[n], c = next_[n];
    next_[a] = c;
    prev_[c] = a;
    convex_[a] = IsConvex(a);
    convex_[c] = IsConvex(c);
    return a;
  }

  /// Whether the direction from node a towards point p runs into the polygon's inside at a.
  bool LocallyInside(std::uint32_t a, const P& p) const {
    const P& o = At(a);
    const P& nx = At(next_[a]);
    const P& pv = At(prev_[a]);
    const bool ccwFromNext = Cross(o, nx, p) >= 0.0;
    const bool cwFromPrev = Cross(o, p, pv) >= 0.0;
    return Cross(pv, o, nx) >= 0.0 ? (ccwFromNext && cwFromPrev) : (ccwFromNext || cwFromPrev);
  }

  /// The outer-ring node that the hole node h joins: the ray from h towards +x meets the ring's
  /// nearest edge; the bridge goes to that edge's right end unless a reflex corner inside the
  /// triangle (h, hit, end) hides it, in which case to the corner nearest the ray's direction.
  std::uint32_t FindBridge(std::uint32_t outer, std::uint32_t h) const {
    const P hp = At(h);
    double hitX = std::numeric_limits<double>::infinity();
    std::uint32_t m = kNone;
    std::uint32_t n = outer;
    do {
      const P& p = At(n);
      const P& q = At(next_[n]);
      // Edges that the region lies to the left of, seen from a point on their left: upward.
      if (p.y <= hp.y && q.y >= hp.y && q.y > p.y) {
        const double x = p.x + (hp.y - p.y) * (q.x - p.x) / (q.y - p.y);
        if (x >= hp.x - tol_ && x < hitX) {
          hitX = x;
          if (p.y == hp.y) m = n;
          else if (q.y == hp.y) m = next_[n];
          else m = p.x > q.x ? n : next_[n];
        }
      }
      n = next_[n];
    } while (n != outer);
    if (m == kNone) return kNone;
    const P hit(hitX, hp.y);
    const P mp = At(m);
    if (!Same(hit, mp)) {
      // Look for reflex corners that would block the view of m.
      double bestTan = std::numeric_limits<double>::infinity();
      std::uint32_t best = m;
      const bool ccw = Cross(hp, hit, mp) > 0.0;
      n = outer;
      do {
        const P& p = At(n);
        if (n != m && !convex_[n] && p.x >= hp.x - tol_ && p.x <= mp.x + tol_ && !Same(p, mp) &&
            (ccw ? InTriangle(hp, hit, mp, p) : InTriangle(hp, mp, hit, p))) {
          const double dx = p.x - hp.x;
          const double tan = dx > 0.0 ? std::fabs(p.y - hp.y) / dx : std::numeric_limits<double>::infinity();
          if (LocallyInside(n, hp) && (tan < bestTan || (tan == bestTan && p.x > At(best).x))) {
            bestTan = tan;
            best = n;
          }
        }
        n = next_[n];
      } while (n != outer);
      m = best;
    }
    // Earlier bridges leave two nodes on one point; take the one whose corner opens towards h.
    const P target = At(m);
    n = outer;
    do {
      if (Same(At(n), target) && LocallyInside(n, hp)) return n;
      n = next_[n];
    } while (n != outer);
    return m;
  }

  /// Links node m of one ring to node h of another: m → h … (h's ring) … h' → m' → next of m.
  void Split(std::uint32_t m, std::uint32_t h) {
    const std::uint32_t m2 = static_cast<std::uint32_t>(point_.size());
    const std::uint32_t h2 = m2 + 1;
    point_.push_back(point_[m]);
    point_.push_back(point_[h]);
    prev_.resize(point_.size());
    next_.resize(point_.size());
    const std::uint32_t mn = next_[m], hp = prev_[h];
    next_[m] = h;
    prev_[h] = m;
    next_[hp] = h2;
    prev_[h2] = hp;
    next_[h2] = m2;
    prev_[m2] = h2;
    next_[m2] = mn;
    prev_[mn] = m2;
  }

  const std::vector<P>& pts_;
  double tol_;
  std::vector<std::uint32_t> point_, prev_, next_;
  std::vector<char> convex_;
};

double LoopArea(const std::vector<P>& pts, std::uint32_t first, std::uint32_t end) {
  double sum = 0.0;
  for (std::uint32_t i = first; i < end; ++i) {
    const P& a = pts[i];
    const P& b = pts[i + 1 == end ? first : i + 1];
    sum += a.x * b.y - b.x * a.y;
  }
  return 0.5 * sum;
}

bool PointInLoop(const std::vector<P>& pts, std::uint32_t first, std::uint32_t end, const P& p) {
  bool inside = false;
  for (std::uint32_t i = first, j = end - 1; i < end; j = i++) {
    const P& a = pts[i];
    const P& b = pts[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}
}  // namespace

bool CapTriangulator::Triangulate(const std::vector<glm::dvec2>& points, const std::vector<std::uint32_t>& loopStarts,
                                  double tolerance, std::vector<std::uint32_t>& out) {
  struct Loop {
    std::uint32_t first, end;
    double area;
  };
  std::vector<Loop> outers, holes;
  bool ok = true;
  for (std::size_t k = 0; k < loopStarts.size(); ++k) {
    const std::uint32_t first = loopStarts[k];
    const std::uint32_t end = k + 1 < loopStarts.size() ? loopStarts[k + 1] : static_cast<std::uint32_t>(points.size());
    if (end < first + 3) {
      ok = false;
      continue;
    }
    const double area = LoopArea(points, first, end);
    if (area > 0.0) outers.push_back({first, end, area});
    else if (area < 0.0) holes.push_back({first, end, area});
    else ok = false;
  }
  // Each hole belongs to the smallest region that holds most of its points.
  std::vector<std::vector<const Loop*>> holesOf(outers.size());
  for (const Loop& h : holes) {
    std::size_t owner = outers.size();
    double ownerArea = std::numeric_limits<double>::infinity();
    for (std::size_t o = 0; o < outers.size(); ++o) {
      if (outers[o].area >= ownerArea) continue;
      int in = 0, total = 0;
      const std::uint32_t step = std::max<std::uint32_t>(1, (h.end - h.first) / 8);
      for (std::uint32_t i = h.first; i < h.end; i += step, ++total)
        if (PointInLoop(points, outers[o].first, outers[o].end, points[i])) ++in;
      if (2 * in > total) {
        owner = o;
        ownerArea = outers[o].area;
      }
    }
    if (owner == outers.size()) ok = false;
    else holesOf[owner].push_back(&h);
  }
  for (std::size_t o = 0; o < outers.size(); ++o) {
    Polygon poly(points, tolerance);
    const std::uint32_t ring = poly.AddRing(outers[o].first, outers[o].end);
    auto& hs = holesOf[o];
    auto maxX = [&](const Loop* l) {
      double x = -std::numeric_limits<double>::infinity();
      for (std::uint32_t i = l->first; i < l->end; ++i) x = std::max(x, points[i].x);
      return x;
    };
    // Right to left, so that each bridge meets the holes already joined as part of the ring.
    std::sort(hs.begin(), hs.end(), [&](const Loop* a, const Loop* b) { return maxX(a) > maxX(b); });
    for (const Loop* h : hs)
      if (!poly.MergeHole(ring, poly.AddRing(h->first, h->end))) ok = false;
    if (!poly.Clip(ring, out)) ok = false;
  }
  return ok;
}
