#include "core/slicing/MeshSlicer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/slicing/CapTriangulator.h"
#include "core/slicing/MeshTopology.h"

const char* ToString(CutStatus status) {
  switch (status) {
    case CutStatus::Sliced: return "sliced";
    case CutStatus::Missed: return "the plane misses the mesh";
    case CutStatus::BadPlane: return "the cutting plane has a zero or non-finite normal";
    case CutStatus::BadDistance: return "the cutting plane has a non-finite distance";
    case CutStatus::Faulted: return "the cut stopped with an error";
    case CutStatus::BadCoordinates: return "the mesh has NaN or infinite coordinates";
    case CutStatus::NotClosed: return "the mesh is not closed";
    case CutStatus::Malformed: return "the mesh is malformed (no triangles, bad indices or attribute counts)";
    case CutStatus::CapFailed: return "the cut face could not be filled";
  }
  return "unknown";
}

CutStatus PlaneStatus(const Plane& plane) {
  if (!plane.HasValidNormal()) return CutStatus::BadPlane;
  if (!std::isfinite(plane.distance)) return CutStatus::BadDistance;
  return CutStatus::Sliced;
}

namespace {
using dvec3 = glm::dvec3;
using dvec2 = glm::dvec2;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
  return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

/// A corner of a clipped triangle: an input vertex, or the point where the edge (a, b) meets
/// the plane. `topo` names the place (welded input vertex or cut edge) for closing the part.
struct Corner {
  std::uint32_t topo;
  std::uint32_t a, b;
  bool onEdge;
};

/// An edge of a part lying in the plane, by place, with an output vertex at its start.
struct PlaneEdge {
  std::uint32_t from, to;
  std::uint32_t fromVertex;
};

class Cutter {
 public:
  Cutter(const Mesh& mesh, const Plane& plane) : mesh_(mesh), plane_(plane) {}

  MeshCutResult Run() {
    MeshCutResult result;
    result.status = Check();
    if (result.status != CutStatus::Sliced) return result;
    Classify();
    if (negCount_ == 0 || posCount_ == 0) {
      result.status = CutStatus::Missed;
      return result;
    }
    Side neg(mesh_), pos(mesh_);
    Split(neg, pos);
    if (!CapBoth(neg, pos)) {
      result.status = CutStatus::CapFailed;
      return result;
    }
    result.negative = std::move(neg.mesh);
    result.positive = std::move(pos.mesh);
    return result;
  }

 private:
  struct Side {
    explicit Side(const Mesh& src) : fromInput(src.positions.size(), -1) {
      mesh.blendShapes.resize(src.blendShapes.size());
      for (std::size_t i = 0; i < src.blendShapes.size(); ++i) mesh.blendShapes[i].name = src.blendShapes[i].name;
      const std::size_t guess = src.positions.size() / 2 + 64;
      mesh.positions.reserve(guess);
      if (!src.normals.empty()) mesh.normals.reserve(guess);
      if (!src.uvs.empty()) mesh.uvs.reserve(guess);
      mesh.indices.reserve(src.indices.size() / 2 + 192);
    }
    Mesh mesh;
    std::vector<std::int32_t> fromInput;                        // input vertex → output vertex
    std::unordered_map<std::uint64_t, std::uint32_t> fromEdge;  // cut input edge → output vertex
    std::vector<PlaneEdge> planeEdges;
  };

  CutStatus Check() {
    if (const CutStatus p = PlaneStatus(plane_); p != CutStatus::Sliced) return p;
    const std::size_t vc = mesh_.positions.size();
    if (mesh_.indices.empty() || mesh_.indices.size() % 3 != 0) return CutStatus::Malformed;
    if ((!mesh_.normals.empty() && mesh_.normals.size() != vc) || (!mesh_.uvs.empty() && mesh_.uvs.size() != vc))
      return CutStatus::Malformed;
    for (const BlendShape& b : mesh_.blendShapes)
      if (b.deltaPositions.size() != vc) return CutStatus::Malformed;
    for (std::uint32_t i : mesh_.indices)
      if (i >= vc) return CutStatus::Malformed;
    for (const Vec3& p : mesh_.positions)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return CutStatus::BadCoordinates;
    const double extent = MeshTopology::Extent(mesh_.positions);
    if (!(extent > 0.0)) return CutStatus::Malformed;
    tol_ = extent * 1e-6;
    weld_ = MeshTopology::WeldPositions(mesh_.positions, tol_);
    if (!MeshTopology::IsClosed(mesh_, weld_)) return CutStatus::NotClosed;
    return CutStatus::Sliced;
  }

  /// Signed distances of the welded vertices, snapped to zero near the plane.
  void Classify() {
    const dvec3 n(plane_.normal);
    const double len = glm::length(n);
    normal_ = n / len;
    const double d = static_cast<double>(plane_.distance) / len;
    const std::size_t vc = mesh_.positions.size();
    dist_.assign(vc, 0.0);
    sign_.assign(vc, 0);
    for (std::size_t i = 0; i < vc; ++i) {
      if (weld_[i] != i) continue;
      const double s = glm::dot(normal_, dvec3(mesh_.positions[i])) + d;
      if (s < -tol_) {
        dist_[i] = s;
        sign_[i] = -1;
        ++negCount_;
      } else if (s > tol_) {
        dist_[i] = s;
        sign_[i] = 1;
        ++posCount_;
      }
    }
  }

  int SignOf(std::uint32_t v) const { return sign_[weld_[v]]; }
  double DistOf(std::uint32_t v) const { return dist_[weld_[v]]; }
  bool OnPlane(std::uint32_t topo) const { return topo >= weld_.size() || sign_[topo] == 0; }
  dvec3 TopoPosition(std::uint32_t topo) const {
    return topo < weld_.size() ? dvec3(mesh_.positions[topo]) : cutPoints_[topo - weld_.size()];
  }

  /// The place where the edge (a, b) meets the plane; both parts and both triangles of the edge
  /// get the same point, computed from the welded ends in a fixed order.
  std::uint32_t CutPoint(std::uint32_t a, std::uint32_t b) {
    std::uint32_t wa = weld_[a], wb = weld_[b];
    if (wa > wb) std::swap(wa, wb);
    const auto [it, inserted] =
        cutIndex_.try_emplace(PairKey(wa, wb), static_cast<std::uint32_t>(weld_.size() + cutPoints_.size()));
    if (inserted) {
      const double da = dist_[wa], db = dist_[wb];
      const double t = da / (da - db);
      const dvec3 pa(mesh_.positions[wa]), pb(mesh_.positions[wb]);
      cutPoints_.push_back(pa + (pb - pa) * t);
    }
    return it->second;
  }

  std::uint32_t OutputVertex(Side& s, const Corner& c) {
    if (!c.onEdge) {
      std::int32_t& slot = s.fromInput[c.a];
      if (slot < 0) {
        slot = static_cast<std::int32_t>(s.mesh.positions.size());
        s.mesh.positions.push_back(mesh_.positions[c.a]);
        if (!mesh_.normals.empty()) s.mesh.normals.push_back(mesh_.normals[c.a]);
        if (!mesh_.uvs.empty()) s.mesh.uvs.push_back(mesh_.uvs[c.a]);
        for (std::size_t k = 0; k < mesh_.blendShapes.size(); ++k)
          s.mesh.blendShapes[k].deltaPositions.push_back(mesh_.blendShapes[k].deltaPositions[c.a]);
      }
      return static_cast<std::uint32_t>(slot);
    }
    const auto [it, inserted] =
        s.fromEdge.try_emplace(PairKey(c.a, c.b), static_cast<std::uint32_t>(s.mesh.positions.size()));
    if (inserted) {
      // Attributes follow the input vertices of this triangle's edge (seams keep their own).
      const std::uint32_t a = std::min(c.a, c.b), b = std::max(c.a, c.b);
      const double da = DistOf(a), db = DistOf(b);
      const float t = static_cast<float>(da / (da - db));
      s.mesh.positions.push_back(Vec3(TopoPosition(c.topo)));
      if (!mesh_.normals.empty()) {
        const Vec3 nrm = glm::mix(mesh_.normals[a], mesh_.normals[b], t);
        const float len = glm::length(nrm);
        s.mesh.normals.push_back(len > 0.0f ? nrm / len : mesh_.normals[a]);
      }
      if (!mesh_.uvs.empty()) s.mesh.uvs.push_back(glm::mix(mesh_.uvs[a], mesh_.uvs[b], t));
      for (std::size_t k = 0; k < mesh_.blendShapes.size(); ++k) {
        const auto& d = mesh_.blendShapes[k].deltaPositions;
        s.mesh.blendShapes[k].deltaPositions.push_back(glm::mix(d[a], d[b], t));
      }
    }
    return it->second;
  }

  void EmitTriangle(Side& s, const Corner& c0, const Corner& c1, const Corner& c2) {
    const Corner* cs[3] = {&c0, &c1, &c2};
    std::uint32_t v[3];
    for (int k = 0; k < 3; ++k) v[k] = OutputVertex(s, *cs[k]);
    s.mesh.indices.insert(s.mesh.indices.end(), {v[0], v[1], v[2]});
    for (int k = 0; k < 3; ++k) {
      const Corner& a = *cs[k];
      const Corner& b = *cs[(k + 1) % 3];
      if (OnPlane(a.topo) && OnPlane(b.topo)) s.planeEdges.push_back({a.topo, b.topo, v[k]});
    }
  }

  void EmitPolygon(Side& s, const Corner* poly, int count) {
    for (int k = 1; k + 1 < count; ++k) EmitTriangle(s, poly[0], poly[k], poly[k + 1]);
  }

  void Split(Side& neg, Side& pos) {
    cutIndex_.reserve(256);
    for (std::size_t t = 0; t < mesh_.indices.size(); t += 3) {
      const std::uint32_t v[3] = {mesh_.indices[t], mesh_.indices[t + 1], mesh_.indices[t + 2]};
      const std::uint32_t w[3] = {weld_[v[0]], weld_[v[1]], weld_[v[2]]};
      if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;  // zero-area sliver
      const int s[3] = {sign_[w[0]], sign_[w[1]], sign_[w[2]]};
      const Corner c[3] = {{w[0], v[0], 0, false}, {w[1], v[1], 0, false}, {w[2], v[2], 0, false}};
      const bool anyNeg = s[0] < 0 || s[1] < 0 || s[2] < 0;
      const bool anyPos = s[0] > 0 || s[1] > 0 || s[2] > 0;
      if (!anyNeg && !anyPos) {
        // A face lying in the plane bounds the part on the side it faces away from.
        const dvec3 p0(mesh_.positions[w[0]]), p1(mesh_.positions[w[1]]), p2(mesh_.positions[w[2]]);
        Side& side = glm::dot(glm::cross(p1 - p0, p2 - p0), normal_) > 0.0 ? neg : pos;
        EmitTriangle(side, c[0], c[1], c[2]);
        continue;
      }
      if (!anyPos) {
        EmitTriangle(neg, c[0], c[1], c[2]);
        continue;
      }
      if (!anyNeg) {
        EmitTriangle(pos, c[0], c[1], c[2]);
        continue;
      }
      // Both sides: clip the triangle against the plane into a polygon on each side.
      Corner np[4], pp[4];
      int nc = 0, pc = 0;
      for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3;
        if (s[k] <= 0) np[nc++] = c[k];
        if (s[k] >= 0) pp[pc++] = c[k];
        if (s[k] * s[k1] < 0) {
          const Corner x{CutPoint(v[k], v[k1]), v[k], v[k1], true};
          np[nc++] = x;
          pp[pc++] = x;
        }
      }
      EmitPolygon(neg, np, nc);
      EmitPolygon(pos, pp, pc);
    }
  }

  /// The edges of the part's cap: edges in the plane that no other triangle of the part runs
  /// back along are the rims of the hole the cut left; the cap runs along them the other way.
  static std::vector<PlaneEdge> CapEdges(Side& s) {
    auto& edges = s.planeEdges;
    std::sort(edges.begin(), edges.end(), [](const PlaneEdge& a, const PlaneEdge& b) {
      const std::uint64_t ka = PairKey(a.from, a.to), kb = PairKey(b.from, b.to);
      return ka != kb ? ka < kb : a.from < b.from;
    });
    std::vector<PlaneEdge> rim;
    for (std::size_t i = 0; i < edges.size();) {
      std::size_t j = i;
      int forward = 0;
      const std::uint64_t key = PairKey(edges[i].from, edges[i].to);
      std::size_t fwdAt = i, bwdAt = i;
      while (j < edges.size() && PairKey(edges[j].from, edges[j].to) == key) {
        if (edges[j].from < edges[j].to) {
          ++forward;
          fwdAt = j;
        } else {
          --forward;
          bwdAt = j;
        }
        ++j;
      }
      // Cap edge = reversed rim edge; it starts where the rim edge ends.
      for (; forward > 0; --forward) {
        const PlaneEdge& e = edges[fwdAt];
        rim.push_back({e.to, e.from, e.fromVertex});
      }
      for (; forward < 0; ++forward) {
        const PlaneEdge& e = edges[bwdAt];
        rim.push_back({e.to, e.from, e.fromVertex});
      }
      i = j;
    }
    std::sort(rim.begin(), rim.end(), [](const PlaneEdge& a, const PlaneEdge& b) {
      return a.from != b.from ? a.from < b.from : a.to < b.to;
    });
    return rim;
  }

  /// True when one part's cap edges are the other's reversed (no face of the mesh lies in the
  /// plane on one side only): then both caps are the same region and share one triangulation.
  static bool Mirrored(const std::vector<PlaneEdge>& a, const std::vector<PlaneEdge>& b) {
    if (a.size() != b.size()) return false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ra, rb;
    ra.reserve(a.size());
    rb.reserve(b.size());
    for (const PlaneEdge& e : a) ra.emplace_back(e.to, e.from);
    for (const PlaneEdge& e : b) rb.emplace_back(e.from, e.to);
    std::sort(ra.begin(), ra.end());
    return ra == rb;  // b is sorted by (from, to) already
  }

  /// The cap's loops of places, and each place projected onto the coordinate plane that the
  /// plane's normal is most nearly perpendicular to, turned so that counter-clockwise loops
  /// face `outward`. The projection only picks two of the stored (float) coordinates, so the
  /// triangulator's exact tests see the very points the mesh will hold.
  struct CapLoops {
    std::vector<dvec2> points;
    std::vector<std::uint32_t> loopStarts, topo, triangles;
  };

  dvec2 Projected(std::uint32_t topo, const dvec3& outward) const {
    const dvec3 a = glm::abs(normal_);
    const int k = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    const dvec3 p(Vec3(TopoPosition(topo)));
    return outward[k] > 0.0 ? dvec2(p[i], p[j]) : dvec2(p[j], p[i]);
  }

  /// Chains the cap edges into loops and triangulates them. False for an open rim.
  bool Loops(const std::vector<PlaneEdge>& rim, const dvec3& outward, CapLoops& loops) const {
    // Where several edges leave one place (loops touching at a point), take the sharpest left
    // turn, which keeps each loop around its own region. `rim` is sorted by its start.
    std::vector<char> used(rim.size(), 0);
    auto firstFrom = [&](std::uint32_t topo) {
      return std::lower_bound(rim.begin(), rim.end(), topo, [](const PlaneEdge& e, std::uint32_t t) { return e.from < t; }) -
             rim.begin();
    };
    auto flat = [&](std::uint32_t topo) { return Projected(topo, outward); };
    loops.points.reserve(rim.size());
    loops.topo.reserve(rim.size());
    for (std::size_t first = 0; first < rim.size(); ++first) {
      if (used[first]) continue;
      used[first] = 1;
      loops.loopStarts.push_back(static_cast<std::uint32_t>(loops.points.size()));
      const std::uint32_t loopStart = rim[first].from;
      std::size_t cur = first;
      for (std::size_t guard = 0; guard <= rim.size(); ++guard) {
        loops.points.push_back(flat(rim[cur].from));
        loops.topo.push_back(rim[cur].from);
        const std::uint32_t at = rim[cur].to;
        // Back at the start, the loop closes unless a sharper turn leads on into another
        // branch through that place (two loops touching there are one pinched loop).
        std::size_t best = rim.size();
        double bestAngle = 10.0;
        const dvec2 here = flat(at);
        const dvec2 back = flat(rim[cur].from) - here;
        for (std::size_t k = static_cast<std::size_t>(firstFrom(at)); k < rim.size() && rim[k].from == at; ++k) {
          if (used[k] && k != first) continue;
          const dvec2 dir = flat(rim[k].to) - here;
          // Clockwise angle from the way back to this edge, in [0, 2π).
          double angle = std::atan2(dir.x * back.y - dir.y * back.x, glm::dot(dir, back));
          if (angle < 0.0) angle += 2.0 * 3.14159265358979323846;
          if (angle < bestAngle) {
            bestAngle = angle;
            best = k;
          }
        }
        if (at == loopStart && (best == first || best == rim.size())) break;
        if (best == rim.size()) return false;  // an open rim: the surface was not closed
        used[best] = 1;
        cur = best;
      }
      if (rim[cur].to != loopStart) return false;
    }
    loops.triangles.reserve(loops.points.size() * 3);
    CapTriangulator::Triangulate(loops.points, loops.loopStarts, loops.triangles);
    return true;
  }

  /// True when the cap's triangles have exactly the cap edges as their boundary, comparing
  /// places by their stored positions (places at one position are one point of the surface).
  bool CapCloses(const std::vector<PlaneEdge>& rim, const CapLoops& loops, bool mirrored) const {
    struct Key {
      float x, y, z;
      bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
      std::size_t operator()(const Key& k) const {
        std::uint32_t b[3];
        std::memcpy(b, &k, sizeof b);
        return (static_cast<std::size_t>(b[0]) * 0x9E3779B1u) ^ (static_cast<std::size_t>(b[1]) * 0x85EBCA77u) ^
               (static_cast<std::size_t>(b[2]) * 0xC2B2AE3Du);
      }
    };
    std::unordered_map<Key, std::uint32_t, KeyHash> ids;
    ids.reserve(rim.size() * 2);
    auto id = [&](std::uint32_t topo) {
      const Vec3 p(TopoPosition(topo));
      return ids.try_emplace(Key{p.x, p.y, p.z}, static_cast<std::uint32_t>(ids.size())).first->second;
    };
    std::unordered_map<std::uint64_t, int> balance;
    balance.reserve(loops.triangles.size() * 2);
    auto add = [&](std::uint32_t a, std::uint32_t b, int sign) {
      if (a == b) return;
      balance[PairKey(a, b)] += a < b ? sign : -sign;
    };
    for (std::size_t t = 0; t + 2 < loops.triangles.size(); t += 3) {
      std::uint32_t v[3] = {id(loops.topo[loops.triangles[t]]), id(loops.topo[loops.triangles[t + 1]]),
                            id(loops.topo[loops.triangles[t + 2]])};
      if (mirrored) std::swap(v[1], v[2]);
      for (int k = 0; k < 3; ++k) add(v[k], v[(k + 1) % 3], 1);
    }
    for (const PlaneEdge& e : rim) add(id(e.from), id(e.to), -1);
    for (const auto& [key, count] : balance)
      if (count != 0) return false;
    return true;
  }

  /// Adds the cap to the part: one new vertex per loop corner, with the cap's flat normal and
  /// uvs in the plane; `mirrored` for loops and triangles made for the other part's cap.
  void EmitCap(Side& s, const std::vector<PlaneEdge>& rim, const CapLoops& loops, const dvec3& outward,
               bool mirrored) const {
    // The uv frame: (u, v, outward) right-handed.
    const dvec3 w = outward;
    const dvec3 helper = std::fabs(w.x) < 0.6 ? dvec3(1, 0, 0) : (std::fabs(w.y) < 0.6 ? dvec3(0, 1, 0) : dvec3(0, 0, 1));
    const dvec3 u = glm::normalize(glm::cross(w, helper));
    const dvec3 v = glm::cross(w, u);
    // Rim edges start at the cap edge's end; remember for each place an output vertex there,
    // whose blend-shape offsets the cap vertex copies.
    std::unordered_map<std::uint32_t, std::uint32_t> sideVertex;
    if (!mesh_.blendShapes.empty()) {
      sideVertex.reserve(rim.size() * 2);
      for (const PlaneEdge& e : rim) sideVertex.emplace(e.to, e.fromVertex);
    }
    const std::uint32_t base = static_cast<std::uint32_t>(s.mesh.positions.size());
    const Vec3 n(w);
    for (std::uint32_t topo : loops.topo) {
      const dvec3 p = TopoPosition(topo);
      s.mesh.positions.push_back(Vec3(p));
      if (!mesh_.normals.empty()) s.mesh.normals.push_back(n);
      if (!mesh_.uvs.empty()) s.mesh.uvs.push_back(Vec2(glm::dot(p, u), glm::dot(p, v)));
      if (!mesh_.blendShapes.empty()) {
        const auto it = sideVertex.find(topo);
        for (auto& shape : s.mesh.blendShapes)
          shape.deltaPositions.push_back(it != sideVertex.end() ? shape.deltaPositions[it->second] : Vec3(0.0f));
      }
    }
    const auto& t = loops.triangles;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      if (mirrored) s.mesh.indices.insert(s.mesh.indices.end(), {base + t[i], base + t[i + 2], base + t[i + 1]});
      else s.mesh.indices.insert(s.mesh.indices.end(), {base + t[i], base + t[i + 1], base + t[i + 2]});
    }
  }

  /// Caps both parts. False when a cap cannot close its part.
  bool CapBoth(Side& neg, Side& pos) {
    const std::vector<PlaneEdge> rimNeg = CapEdges(neg), rimPos = CapEdges(pos);
    CapLoops loopsNeg;
    if (!rimNeg.empty() && (!Loops(rimNeg, normal_, loopsNeg) || !CapCloses(rimNeg, loopsNeg, false))) return false;
    if (Mirrored(rimNeg, rimPos)) {
      if (!rimPos.empty() && !CapCloses(rimPos, loopsNeg, true)) return false;
      if (!rimNeg.empty()) {
        EmitCap(neg, rimNeg, loopsNeg, normal_, false);
        EmitCap(pos, rimPos, loopsNeg, -normal_, true);
      }
      return true;
    }
    CapLoops loopsPos;
    if (!rimPos.empty() && (!Loops(rimPos, -normal_, loopsPos) || !CapCloses(rimPos, loopsPos, false))) return false;
    if (!rimNeg.empty()) EmitCap(neg, rimNeg, loopsNeg, normal_, false);
    if (!rimPos.empty()) EmitCap(pos, rimPos, loopsPos, -normal_, false);
    return true;
  }

  const Mesh& mesh_;
  const Plane& plane_;
  double tol_ = 0.0;
  dvec3 normal_{1, 0, 0};
  std::vector<std::uint32_t> weld_;
  std::vector<double> dist_;
  std::vector<signed char> sign_;
  std::size_t negCount_ = 0, posCount_ = 0;
  std::unordered_map<std::uint64_t, std::uint32_t> cutIndex_;
  std::vector<dvec3> cutPoints_;
};
}  // namespace

MeshCutResult MeshSlicer::Cut(const Mesh& mesh, const Plane& plane) { return Cutter(mesh, plane).Run(); }
