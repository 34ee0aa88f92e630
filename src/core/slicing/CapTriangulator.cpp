#include "core/slicing/CapTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace {
using P = glm::dvec2;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

/// x + y == a + b exactly, x the rounded sum.
inline void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

/// Exact sign of a sum of doubles: the terms are added into a non-overlapping expansion whose
/// largest component carries the sign. Zero components are dropped as they appear, which keeps
/// the expansion to a few dozen components whatever the number of terms.
class ExactSum {
 public:
  void Add(double t) {
    double q = t;
    std::size_t kept = 0;
    for (double c : e_) {
      double x, y;
      TwoSum(q, c, x, y);
      if (y != 0.0) e_[kept++] = y;
      q = x;
    }
    e_.resize(kept);
    if (q != 0.0) e_.push_back(q);
  }
  /// a * b added exactly (the product's rounding error as its own term).
  void AddProduct(double a, double b) {
    const double p = a * b;
    Add(p);
    Add(std::fma(a, b, -p));
  }
  int Sign() const {
    for (std::size_t i = e_.size(); i-- > 0;)
      if (e_[i] != 0.0) return e_[i] > 0.0 ? 1 : -1;
    return 0;
  }

 private:
  std::vector<double> e_;
};

int Orient(const P& a, const P& b, const P& c) { return CapTriangulator::Orientation(a, b, c); }

/// p lies on the segment (a, b) strictly between its ends (a, b and p known collinear).
bool StrictlyBetween(const P& a, const P& b, const P& p) {
  if (p == a || p == b) return false;
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

/// Exact sign of twice the signed area of a loop.
int LoopAreaSign(const std::vector<P>& pts, std::uint32_t first, std::uint32_t end) {
  double sum = 0.0, magnitude = 0.0;
  for (std::uint32_t i = first; i < end; ++i) {
    const P& a = pts[i];
    const P& b = pts[i + 1 == end ? first : i + 1];
    const double t = a.x * b.y - b.x * a.y;
    sum += t;
    magnitude += std::fabs(a.x * b.y) + std::fabs(b.x * a.y);
  }
  const double bound = magnitude * 4.0 * static_cast<double>(end - first + 2) * std::numeric_limits<double>::epsilon();
  if (std::fabs(sum) > bound) return sum > 0.0 ? 1 : -1;
  ExactSum exact;
  for (std::uint32_t i = first; i < end; ++i) {
    const P& a = pts[i];
    const P& b = pts[i + 1 == end ? first : i + 1];
    exact.AddProduct(a.x, b.y);
    exact.AddProduct(-b.x, a.y);
  }
  return exact.Sign();
}

/// A polygon as a circular doubly linked list of nodes; a node refers to a point, and bridges
/// add second nodes for the points they join. The ring never keeps a node at the place of its
/// neighbour or on the straight line between its neighbours: such a node leaves the ring and
/// is remembered on the edge that now runs past it (`between_`), so the triangle that takes
/// that edge is split at it.
class Polygon {
 public:
  explicit Polygon(const std::vector<P>& points) : pts_(points) {}

  /// Adds a loop as its own ring; returns one of its nodes.
  std::uint32_t AddRing(std::uint32_t first, std::uint32_t end) {
    const std::uint32_t base = static_cast<std::uint32_t>(point_.size());
    for (std::uint32_t i = first; i < end; ++i) {
      const std::uint32_t n = static_cast<std::uint32_t>(point_.size());
      point_.push_back(i);
      prev_.push_back(i == first ? base + (end - first) - 1 : n - 1);
      next_.push_back(i + 1 == end ? base : n + 1);
    }
    between_.resize(point_.size());
    return base;
  }

  /// Joins the ring of `hole` (clockwise) into the ring of `outer` through a bridge from the
  /// hole's rightmost node to a node of the outer ring it can see. False when none is found.
  bool MergeHole(std::uint32_t outer, std::uint32_t hole) {
    std::uint32_t h = hole;
    for (std::uint32_t n = next_[hole]; n != hole; n = next_[n]) {
      const P& a = At(n);
      const P& b = At(h);
      if (a.x > b.x || (a.x == b.x && a.y < b.y)) h = n;
    }
    std::uint32_t m = FindBridge(outer, h);
    if (m == kNone || !ValidBridge(outer, m, h)) m = SearchBridge(outer, h);
    if (m == kNone) return false;
    Split(m, h);
    return true;
  }

  /// Ear-clips the ring holding `start`; appends point-index triangles. False when the ring was
  /// not a simple polygon and corners that are not ears had to be clipped.
  bool Clip(std::uint32_t start, std::vector<std::uint32_t>& out) {
    const std::size_t first = out.size();
    kind_.assign(point_.size(), kReflex);
    removed_.assign(point_.size(), 0);
    count_ = 1;
    for (std::uint32_t n = next_[start]; n != start; n = next_[n]) ++count_;
    std::vector<std::uint32_t> work;
    work.reserve(count_);
    for (std::uint32_t i = 0, n = start; i < count_; ++i, n = next_[n]) work.push_back(n);
    // Places where the ring meets itself (bridges, loops touching at a point).
    shared_.assign(point_.size(), 0);
    std::vector<std::uint32_t> byPlace = work;
    std::sort(byPlace.begin(), byPlace.end(), [&](std::uint32_t a, std::uint32_t b) {
      const P &pa = At(a), &pb = At(b);
      return pa.x != pb.x ? pa.x < pb.x : pa.y < pb.y;
    });
    for (std::size_t i = 1; i < byPlace.size(); ++i)
      if (At(byPlace[i]) == At(byPlace[i - 1])) shared_[byPlace[i]] = shared_[byPlace[i - 1]] = 1;
    start = Settle(work, start);
    bool ok = true;
    std::uint32_t cur = start, stop = start;
    bool allowThin = false;
    while (count_ > 3) {
      if (kind_[cur] == kConvex && (allowThin || !Thin(cur)) && IsEar(cur)) {
        cur = stop = CutCorner(cur, work, out);
        allowThin = false;
        continue;
      }
      cur = next_[cur];
      if (cur != stop) continue;
      if (!allowThin) {  // a full turn without a well-shaped ear: take thin ones too
        allowThin = true;
        continue;
      }
      // A full turn without any ear: the ring is not simple (crossing loops). Clip the largest
      // convex corner so the fill still ends and stays closed; it may overlap.
      std::uint32_t best = kNone;
      double bestArea = 0.0;
      std::uint32_t n = cur;
      for (std::uint32_t i = 0; i < count_; ++i, n = next_[n]) {
        const P &a = At(prev_[n]), &b = At(n), &c = At(next_[n]);
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (kind_[n] == kConvex && (best == kNone || area > bestArea)) {
          bestArea = area;
          best = n;
        }
      }
      // Nothing turns left: no triangle of positive area is left. Where the ring met itself
      // (a pinched loop, a hole touching the rim) the rest runs out and back along itself.
      if (best == kNone) return ok && RestCancels(cur);
      ok = false;
      cur = stop = CutCorner(best, work, out);
      allowThin = false;
    }
    if (count_ == 3) {
      std::uint32_t flat = cur;
      for (int i = 0; i < 3 && kind_[flat] != kConvex; ++i) flat = next_[flat];
      if (kind_[flat] == kConvex) EmitLast(flat, out);
      else if (!SplitAcross(out, first)) ok = false;
    } else if (count_ > 0 && !between_[cur].empty()) {
      ok = false;  // points left on a zero-area rest
    }
    return ok;
  }

 private:
  enum : signed char { kReflex = 0, kConvex = 1 };

  /// Emits corner `n` as a triangle, takes it out of the ring and settles its two neighbours
  /// (`work` is scratch); returns the corner to look at next.
  std::uint32_t CutCorner(std::uint32_t n, std::vector<std::uint32_t>& work, std::vector<std::uint32_t>& out) {
    const std::uint32_t a = prev_[n], c = next_[n];
    EmitEar(n, out);
    Unlink(n);
    work.assign({a, c});
    return Settle(work, c);
  }

  const P& At(std::uint32_t n) const { return pts_[point_[n]]; }

  /// Removes nodes at their neighbour's place or on the straight line between their
  /// neighbours, starting from `work` and following the neighbours of each removed node, and
  /// classifies what stays. Returns a node still in the ring.
  std::uint32_t Settle(std::vector<std::uint32_t>& work, std::uint32_t live) {
    while (!work.empty()) {
      const std::uint32_t n = work.back();
      work.pop_back();
      if (removed_[n]) continue;
      live = n;
      if (count_ < 3) continue;
      const std::uint32_t a = prev_[n], c = next_[n];
      const P &pa = At(a), &pn = At(n), &pc = At(c);
      const bool coincident = pn == pa || pn == pc;
      const int o = coincident ? 0 : Orient(pa, pn, pc);
      if (o > 0) {
        kind_[n] = kConvex;
        continue;
      }
      // A straight node where the ring meets itself stays: another corner of the polygon
      // touches the edge there, and the triangles on that side need it as their corner.
      if (o < 0 || !(coincident || (!shared_[n] && StrictlyBetween(pa, pc, pn)))) {
        kind_[n] = kReflex;  // a reflex corner, the tip of a zero-width spike, or kept straight
        continue;
      }
      // The edge a → c runs along a → n → c: it carries n's points (and n itself unless n sits
      // at one of its ends).
      std::vector<std::uint32_t> along = std::move(between_[a]);
      if (!coincident) along.push_back(point_[n]);
      along.insert(along.end(), between_[n].begin(), between_[n].end());
      Unlink(n);
      between_[a] = std::move(along);
      work.push_back(a);
      work.push_back(c);
    }
    while (removed_[live]) live = next_[live];
    return live;
  }

  void Unlink(std::uint32_t n) {
    const std::uint32_t a = prev_[n], c = next_[n];
    next_[a] = c;
    prev_[c] = a;
    between_[a].clear();  // the new edge a → c starts with no points (Settle adds them after)
    removed_[n] = 1;
    --count_;
  }

  /// Every edge of the ring's rest (split at the points it carries) is run along the other
  /// way too: the rest encloses nothing.
  bool RestCancels(std::uint32_t start) const {
    std::vector<std::pair<P, P>> edges, back;
    std::uint32_t n = start;
    do {
      std::vector<std::uint32_t> chain{point_[n]};
      chain.insert(chain.end(), between_[n].begin(), between_[n].end());
      chain.push_back(point_[next_[n]]);
      for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        edges.emplace_back(pts_[chain[i]], pts_[chain[i + 1]]);
        back.emplace_back(pts_[chain[i + 1]], pts_[chain[i]]);
      }
      n = next_[n];
    } while (n != start);
    auto less = [](const std::pair<P, P>& a, const std::pair<P, P>& b) {
      if (a.first.x != b.first.x) return a.first.x < b.first.x;
      if (a.first.y != b.first.y) return a.first.y < b.first.y;
      if (a.second.x != b.second.x) return a.second.x < b.second.x;
      return a.second.y < b.second.y;
    };
    std::sort(edges.begin(), edges.end(), less);
    std::sort(back.begin(), back.end(), less);
    return edges == back;
  }

  /// The last three nodes lie on a line, the middle one kept as a place where the ring met
  /// itself: the triangle filled on the far side of their long edge takes the middle one as a
  /// corner instead, so no triangle's side runs past it. False when that is not the case.
  bool SplitAcross(std::vector<std::uint32_t>& out, std::size_t first) const {
    std::uint32_t n = kNone;
    for (std::uint32_t i = 0; i < point_.size(); ++i)
      if (!removed_[i] && Orient(At(prev_[i]), At(i), At(next_[i])) == 0 && StrictlyBetween(At(prev_[i]), At(next_[i]), At(i))) n = i;
    if (n == kNone) return false;
    const std::uint32_t a = prev_[n], c = next_[n];
    if (!between_[a].empty() || !between_[n].empty() || !between_[c].empty()) return false;
    const std::uint32_t pa = point_[a], pc = point_[c], pn = point_[n];
    for (std::size_t t = first; t + 2 < out.size(); t += 3)
      for (int k = 0; k < 3; ++k)
        if (out[t + k] == pa && out[t + (k + 1) % 3] == pc) {
          const std::uint32_t x = out[t + (k + 2) % 3];
          out[t] = pa, out[t + 1] = pn, out[t + 2] = x;
          out.insert(out.end(), {pn, pc, x});
          return true;
        }
    return false;
  }

  /// A convex corner whose triangle is a sliver: clipped only when no other ear is left.
  bool Thin(std::uint32_t b) const {
    const P &a = At(prev_[b]), &p = At(b), &c = At(next_[b]);
    const P ac = c - a;
    const double cross = (p.x - a.x) * ac.y - (p.y - a.y) * ac.x;
    return cross <= 1e-6 * (ac.x * ac.x + ac.y * ac.y);
  }

  /// No other node of the ring lies in the closed triangle; nodes at the triangle's corners
  /// belong to other corners of the polygon that meet there (bridges, touching loops) and do
  /// not count.
  bool IsEar(std::uint32_t b) const {
    const std::uint32_t an = prev_[b], cn = next_[b];
    const P& a = At(an);
    const P& bp = At(b);
    const P& c = At(cn);
    const double minX = std::min({a.x, bp.x, c.x}), maxX = std::max({a.x, bp.x, c.x});
    const double minY = std::min({a.y, bp.y, c.y}), maxY = std::max({a.y, bp.y, c.y});
    for (std::uint32_t n = next_[cn]; n != an; n = next_[n]) {
      const P& p = At(n);
      if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) continue;
      if (p == a || p == bp || p == c) continue;
      if (Orient(a, bp, p) >= 0 && Orient(bp, c, p) >= 0 && Orient(c, a, p) >= 0) return false;
    }
    return true;
  }

  void Emit(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::vector<std::uint32_t>& out) const {
    out.insert(out.end(), {a, b, c});
  }
  /// (x, y, apex) for each step along `chain`.
  void Fan(std::uint32_t apex, const std::vector<std::uint32_t>& chain, std::vector<std::uint32_t>& out) const {
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) Emit(chain[i], chain[i + 1], apex, out);
  }

  /// The counter-clockwise triangle (p, q, r) of points, with points on its sides p → q (l1),
  /// q → r (l2) and r → p (l3) in order: split at them, each piece of positive area.
  void EmitSplit(std::uint32_t p, std::uint32_t q, std::uint32_t r, std::vector<std::uint32_t> l1,
                 std::vector<std::uint32_t> l2, std::vector<std::uint32_t> l3, std::vector<std::uint32_t>& out) const {
    for (int turn = 0; turn < 3 && l1.empty(); ++turn) {
      std::swap(p, q);
      std::swap(q, r);
      std::swap(l1, l2);
      std::swap(l2, l3);
    }
    if (l1.empty()) {
      Emit(p, q, r, out);
      return;
    }
    // (p, m, r) from m across the side r → p; then (m, q, r) from r along m → q, whose last
    // piece (x, q, r) goes from x across the side q → r.
    const std::uint32_t m = l1.front();
    std::vector<std::uint32_t> chain{r};
    chain.insert(chain.end(), l3.begin(), l3.end());
    chain.push_back(p);
    Fan(m, chain, out);
    chain.assign(l1.begin(), l1.end());
    chain.push_back(q);
    for (std::size_t i = 0; i + 2 < chain.size(); ++i) Emit(chain[i], chain[i + 1], r, out);
    std::vector<std::uint32_t> last{q};
    last.insert(last.end(), l2.begin(), l2.end());
    last.push_back(r);
    Fan(chain[chain.size() - 2], last, out);
  }

  void EmitEar(std::uint32_t b, std::vector<std::uint32_t>& out) const {
    const std::uint32_t a = prev_[b], c = next_[b];
    if (between_[a].empty() && between_[b].empty()) {
      Emit(point_[a], point_[b], point_[c], out);
      return;
    }
    EmitSplit(point_[a], point_[b], point_[c], between_[a], between_[b], {}, out);
  }
  void EmitLast(std::uint32_t b, std::vector<std::uint32_t>& out) const {
    const std::uint32_t a = prev_[b], c = next_[b];
    EmitSplit(point_[a], point_[b], point_[c], between_[a], between_[b], between_[c], out);
  }

  /// Whether the direction from node a towards point p runs into the polygon's inside at a.
  bool LocallyInside(std::uint32_t a, const P& p) const {
    const P& o = At(a);
    const P& nx = At(next_[a]);
    const P& pv = At(prev_[a]);
    const bool ccwFromNext = Orient(o, nx, p) >= 0;
    const bool cwFromPrev = Orient(o, p, pv) >= 0;
    return Orient(pv, o, nx) >= 0 ? (ccwFromNext && cwFromPrev) : (ccwFromNext || cwFromPrev);
  }

  /// The outer-ring node that the hole node h joins: the ray from h towards +x meets the ring's
  /// nearest edge; the bridge goes to that edge's right end unless a corner inside the triangle
  /// (h, hit, end) hides it, in which case to the corner nearest the ray's direction.
  std::uint32_t FindBridge(std::uint32_t outer, std::uint32_t h) const {
    const P hp = At(h);
    double hitX = std::numeric_limits<double>::infinity();
    std::uint32_t m = kNone;
    std::uint32_t n = outer;
    do {
      const P& p = At(n);
      const P& q = At(next_[n]);
      // Edges that the region lies to the left of, seen from a point on their left: upward.
      if (p.y <= hp.y && q.y >= hp.y && q.y > p.y && Orient(p, q, hp) >= 0) {
        const double x = p.y == hp.y ? p.x : q.y == hp.y ? q.x : p.x + (hp.y - p.y) * (q.x - p.x) / (q.y - p.y);
        if (x < hitX) {
          hitX = x;
          if (p.y == hp.y) m = n;
          else if (q.y == hp.y) m = next_[n];
          else m = p.x > q.x ? n : next_[n];
        }
      }
      n = next_[n];
    } while (n != outer);
    if (m == kNone) return kNone;
    const P hit(std::max(hitX, hp.x), hp.y);
    const P mp = At(m);
    if (hit != mp && hit != hp) {
      // Corners inside the triangle (h, hit, m) would block the view of m.
      double bestTan = std::numeric_limits<double>::infinity();
      std::uint32_t best = m;
      const int turn = Orient(hp, hit, mp);
      n = outer;
      do {
        const P& p = At(n);
        if (n != m && p != mp && p.x >= hp.x && turn != 0 &&
            Orient(hp, hit, p) * turn >= 0 && Orient(hit, mp, p) * turn >= 0 && Orient(mp, hp, p) * turn >= 0) {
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
      if (At(n) == target && LocallyInside(n, hp)) return n;
      n = next_[n];
    } while (n != outer);
    return m;
  }

  /// The segment from outer node m to hole node h opens into the polygon at both ends and
  /// meets no edge of either ring and no point but its ends.
  bool ValidBridge(std::uint32_t outer, std::uint32_t m, std::uint32_t h) const {
    const P a = At(h), b = At(m);
    if (a == b) return true;  // the hole touches the region's rim here
    if (!LocallyInside(m, a) || !LocallyInside(h, b)) return false;
    for (std::uint32_t ring : {outer, h}) {
      std::uint32_t n = ring;
      do {
        const std::uint32_t nx = next_[n];
        const P &e = At(n), &f = At(nx);
        const int o1 = Orient(a, b, e);
        if (o1 == 0 && StrictlyBetween(a, b, e)) return false;
        if (n != m && n != h && nx != m && nx != h) {
          const int o2 = Orient(a, b, f);
          if (o1 * o2 < 0 && Orient(e, f, a) * Orient(e, f, b) < 0) return false;
        }
        for (const P& end : {a, b})
          if (Orient(e, f, end) == 0 && StrictlyBetween(e, f, end)) return false;
        n = nx;
      } while (n != ring);
    }
    return true;
  }

  /// The nearest outer node that makes a valid bridge, by trying them all.
  std::uint32_t SearchBridge(std::uint32_t outer, std::uint32_t h) const {
    const P hp = At(h);
    std::vector<std::pair<double, std::uint32_t>> order;
    std::uint32_t n = outer;
    do {
      const P d = At(n) - hp;
      order.emplace_back(d.x * d.x + d.y * d.y, n);
      n = next_[n];
    } while (n != outer);
    std::sort(order.begin(), order.end());
    for (const auto& [dist, node] : order)
      if (ValidBridge(outer, node, h)) return node;
    return kNone;
  }

  /// Links node m of one ring to node h of another: m → h … (h's ring) … h' → m' → next of m.
  void Split(std::uint32_t m, std::uint32_t h) {
    const std::uint32_t m2 = static_cast<std::uint32_t>(point_.size());
    const std::uint32_t h2 = m2 + 1;
    point_.push_back(point_[m]);
    point_.push_back(point_[h]);
    prev_.resize(point_.size());
    next_.resize(point_.size());
    between_.resize(point_.size());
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
  std::vector<std::uint32_t> point_, prev_, next_;
  std::vector<std::vector<std::uint32_t>> between_;
  std::vector<signed char> kind_;
  std::vector<char> removed_, shared_;
  std::uint32_t count_ = 0;
};

bool PointInLoop(const std::vector<P>& pts, std::uint32_t first, std::uint32_t end, const P& p) {
  bool inside = false;
  for (std::uint32_t i = first, j = end - 1; i < end; j = i++) {
    const P& a = pts[i];
    const P& b = pts[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

double LoopArea(const std::vector<P>& pts, std::uint32_t first, std::uint32_t end) {
  double sum = 0.0;
  for (std::uint32_t i = first; i < end; ++i) {
    const P& a = pts[i];
    const P& b = pts[i + 1 == end ? first : i + 1];
    sum += a.x * b.y - b.x * a.y;
  }
  return std::fabs(0.5 * sum);
}
/// Shape of a triangle: twice its area over its longest side squared (0 for a sliver, about
/// 0.87 at best), with the index (0, 1 or 2) of the corner that starts its longest side.
double Quality(const P& a, const P& b, const P& c, int* longest = nullptr) {
  const P e[3] = {b - a, c - b, a - c};
  double len[3];
  for (int k = 0; k < 3; ++k) len[k] = e[k].x * e[k].x + e[k].y * e[k].y;
  const int k = len[0] >= len[1] && len[0] >= len[2] ? 0 : (len[1] >= len[2] ? 1 : 2);
  if (longest) *longest = k;
  const double twiceArea = e[0].x * (-e[2].y) - e[0].y * (-e[2].x);
  return len[k] > 0.0 ? twiceArea / len[k] : 0.0;
}

/// Ear clipping makes slivers where points lie almost on a line (a cut across flat faces). A
/// sliver's longest side is flipped to the other diagonal of it and its neighbour when that
/// makes both triangles better shaped and both still turn counter-clockwise exactly; the
/// boundary is untouched, so the fill still covers the same region with the same rim.
void FlipSlivers(const std::vector<P>& pts, std::vector<std::uint32_t>& tris, std::size_t first) {
  constexpr double kSliver = 1e-3;
  const std::size_t count = (tris.size() - first) / 3;
  std::vector<std::size_t> slivers;
  for (std::size_t t = 0; t < count; ++t) {
    const std::uint32_t* v = &tris[first + 3 * t];
    if (Quality(pts[v[0]], pts[v[1]], pts[v[2]]) < kSliver) slivers.push_back(t);
  }
  if (slivers.empty()) return;
  auto key = [](std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; };
  std::unordered_map<std::uint64_t, std::size_t> owner;  // directed edge → triangle
  owner.reserve(count * 3);
  for (std::size_t t = 0; t < count; ++t) {
    const std::uint32_t* v = &tris[first + 3 * t];
    for (int k = 0; k < 3; ++k) owner[key(v[k], v[(k + 1) % 3])] = t;
  }
  for (int pass = 0; pass < 3; ++pass) {
    bool flipped = false;
    for (std::size_t t : slivers) {
      std::uint32_t* v = &tris[first + 3 * t];
      int k = 0;
      const double q = Quality(pts[v[0]], pts[v[1]], pts[v[2]], &k);
      if (q >= kSliver) continue;
      const std::uint32_t u = v[k], w = v[(k + 1) % 3], apex = v[(k + 2) % 3];
      const auto it = owner.find(key(w, u));
      if (it == owner.end() || it->second == t) continue;
      const std::size_t nt = it->second;
      std::uint32_t* nv = &tris[first + 3 * nt];
      std::uint32_t x = nv[0];
      for (int j = 0; j < 3; ++j)
        if (nv[j] != u && nv[j] != w) x = nv[j];
      if (x == apex || x == u || x == w) continue;
      // (u, w, apex) and (w, u, x) become (u, x, apex) and (x, w, apex).
      if (Orient(pts[u], pts[x], pts[apex]) <= 0 || Orient(pts[x], pts[w], pts[apex]) <= 0) continue;
      const double before = std::min(q, Quality(pts[nv[0]], pts[nv[1]], pts[nv[2]]));
      const double after = std::min(Quality(pts[u], pts[x], pts[apex]), Quality(pts[x], pts[w], pts[apex]));
      if (!(after > before)) continue;
      if (owner.count(key(x, apex)) || owner.count(key(apex, x))) continue;  // that diagonal exists
      for (const std::uint32_t* tri : {static_cast<const std::uint32_t*>(v), static_cast<const std::uint32_t*>(nv)})
        for (int j = 0; j < 3; ++j) owner.erase(key(tri[j], tri[(j + 1) % 3]));
      v[0] = u, v[1] = x, v[2] = apex;
      nv[0] = x, nv[1] = w, nv[2] = apex;
      for (const auto& [tri, id] : {std::pair<const std::uint32_t*, std::size_t>{v, t}, {nv, nt}})
        for (int j = 0; j < 3; ++j) owner[key(tri[j], tri[(j + 1) % 3])] = id;
      flipped = true;
    }
    if (!flipped) break;
  }
}
}  // namespace

int CapTriangulator::Orientation(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  const double detLeft = (a.x - c.x) * (b.y - c.y);
  const double detRight = (a.y - c.y) * (b.x - c.x);
  const double det = detLeft - detRight;
  // Rounding cannot flip the sign unless the result is within this bound of zero.
  const double bound = 3.3306690738754716e-16 * (std::fabs(detLeft) + std::fabs(detRight));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  if (detLeft == 0.0 && detRight == 0.0) return 0;
  // Exactly: the six products of the expanded determinant, each with its rounding error.
  ExactSum sum;
  sum.AddProduct(a.x, b.y);
  sum.AddProduct(-a.x, c.y);
  sum.AddProduct(-c.x, b.y);
  sum.AddProduct(-a.y, b.x);
  sum.AddProduct(a.y, c.x);
  sum.AddProduct(c.y, b.x);
  return sum.Sign();
}

bool CapTriangulator::Triangulate(const std::vector<glm::dvec2>& points, const std::vector<std::uint32_t>& loopStarts,
                                  std::vector<std::uint32_t>& out) {
  struct Loop {
    std::uint32_t first, end;
    double area;
  };
  std::vector<Loop> outers, holes;
  bool ok = true;
  const std::size_t firstOut = out.size();
  for (std::size_t k = 0; k < loopStarts.size(); ++k) {
    const std::uint32_t first = loopStarts[k];
    const std::uint32_t end = k + 1 < loopStarts.size() ? loopStarts[k + 1] : static_cast<std::uint32_t>(points.size());
    if (end < first + 3) {
      ok = false;
      continue;
    }
    const int sign = LoopAreaSign(points, first, end);
    const double area = LoopArea(points, first, end);
    if (sign > 0) outers.push_back({first, end, area});
    else if (sign < 0) holes.push_back({first, end, area});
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
    Polygon poly(points);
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
  FlipSlivers(points, out, firstOut);
  return ok;
}
