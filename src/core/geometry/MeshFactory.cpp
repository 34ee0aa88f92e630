/*
 * Builds triangle meshes centred on the origin. `Sphere`, `Capsule` and `Roller` only compute a
 * profile and hand it to `Lathe`, which makes the vertices, uvs and indices, turns the triangles
 * outward and then derives normals, in that order because `ComputeNormals` follows the winding.
 * `Box` and `Cylinder` write their own normals and repeat vertices along hard edges. `IsClosed`
 * compares indices, not positions, so it accepts shared-vertex surfaces but returns false for
 * those two.
 */
#include "core/geometry/MeshFactory.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {
constexpr float kPi = 3.14159265358979f;

using Profile = std::vector<std::pair<float, float>>;  // (position along the axis, radius)

/// Six times the signed volume: positive when the triangles face outward.
double SignedVolume6(const Mesh& m) {
  // Each term is six times the signed volume of the tetrahedron between the origin and one
  // triangle. On a closed mesh the surplus cancels, wherever the origin lies; a unit cube sums to
  // 6.
  double v = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.positions[m.indices[i]];
    const Vec3& b = m.positions[m.indices[i + 1]];
    const Vec3& c = m.positions[m.indices[i + 2]];
    v += glm::dot(glm::dvec3(a), glm::cross(glm::dvec3(b), glm::dvec3(c)));
  }
  return v;
}

// Flips every triangle or none, so the mesh must already be wound consistently; a single stray
// triangle is not corrected.
void FaceOutward(Mesh& m) {
  if (SignedVolume6(m) >= 0) return;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
}

/// Closed surface of revolution around `axis` (0 = X, 1 = Y): the profile runs from one pole
/// (radius 0) to the other; each inner profile point is a ring of `segments` shared vertices.
Mesh Lathe(const Profile& profile, int segments, int axis) {
  // Needs at least three profile points, since the fans below use ring 1 and ring n - 2, and at
  // least three segments. The callers clamp their arguments to ensure both.
  Mesh m;
  const int n = static_cast<int>(profile.size());
  auto point = [&](float along, float r, float angle) {
    const float c = std::cos(angle) * r, s = std::sin(angle) * r;
    // Swapping the first two coordinates mirrors the shape, so the same index order faces outward
    // for one axis and inward for the other; `FaceOutward` settles it below.
    return axis == 0 ? Vec3(along, c, s) : Vec3(c, along, s);
  };
  const float total = profile.back().first - profile.front().first;
  auto uvV = [&](float along) { return total != 0 ? (along - profile.front().first) / total : 0.0f; };
  // Pole, rings, pole.
  m.positions.push_back(point(profile[0].first, 0, 0));
  m.uvs.emplace_back(0.5f, uvV(profile[0].first));
  for (int k = 1; k < n - 1; ++k)
    for (int j = 0; j < segments; ++j) {
      const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      m.positions.push_back(point(profile[k].first, profile[k].second, a));
      m.uvs.emplace_back(static_cast<float>(j) / static_cast<float>(segments), uvV(profile[k].first));
    }
  // Taken before the push, so it is the index of the far pole.
  const auto last = static_cast<std::uint32_t>(m.positions.size());
  m.positions.push_back(point(profile[n - 1].first, 0, 0));
  m.uvs.emplace_back(0.5f, uvV(profile[n - 1].first));
  auto ring = [&](int k, int j) {
    // Index 0 is the first pole, so rings start at 1, and j wraps to close the seam. With 8
    // segments, ring(2, 8) is 1 + 8 + 0 = 9, the same vertex as ring(2, 0).
    return static_cast<std::uint32_t>(1 + (k - 1) * segments + ((j % segments) + segments) % segments);
  };
  for (int j = 0; j < segments; ++j) {
    m.indices.insert(m.indices.end(), {0u, ring(1, j + 1), ring(1, j)});
    // Joins neighbouring rings with two triangles per segment. With three profile points there is
    // one ring and this loop does not run: the two fans meet directly.
    for (int k = 1; k < n - 2; ++k) {
      m.indices.insert(m.indices.end(), {ring(k, j), ring(k, j + 1), ring(k + 1, j + 1)});
      m.indices.insert(m.indices.end(), {ring(k, j), ring(k + 1, j + 1), ring(k + 1, j)});
    }
    m.indices.insert(m.indices.end(), {ring(n - 2, j), ring(n - 2, j + 1), last});
  }
  FaceOutward(m);
  mesh_factory::ComputeNormals(m);
  return m;
}

// Corners go around the quad in order, giving triangles a-b-c and a-c-d. The four vertices are new
// each time, so faces keep flat normals.
void AddQuad(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (const Vec3& p : {a, b, c, d}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
  }
  m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

namespace mesh_factory {

Mesh Box(const Vec3& size) {
  Mesh m;
  const Vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n(0.0f);
      n[axis] = static_cast<float>(sign);
      // Cyclic order makes u cross v point along +axis: for axis 1, u is Z and v is X, and Z cross
      // X is +Y.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto corner = [&](float su, float sv) {
        Vec3 p(0.0f);
        p[axis] = h[axis] * static_cast<float>(sign);
        p[u] = h[u] * su;
        p[v] = h[v] * sv;
        return p;
      };
      AddQuad(m, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), n);
      if (sign < 0) {  // the quad above faces +axis; turn it around
        const std::size_t t = m.indices.size() - 6;
        std::swap(m.indices[t + 1], m.indices[t + 2]);
        std::swap(m.indices[t + 4], m.indices[t + 5]);
      }
    }
  return m;
}

Mesh Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Mesh m;
  const float h = height * 0.5f;
  auto dir = [&](int j) {
    const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    return Vec3(std::cos(a), 0, std::sin(a));
  };
  // Side: two rings, seam shared.
  for (int ringIdx = 0; ringIdx < 2; ++ringIdx)
    for (int j = 0; j < segments; ++j) {
      m.positions.push_back(dir(j) * radius + Vec3(0, ringIdx ? h : -h, 0));
      m.normals.push_back(dir(j));
      m.uvs.emplace_back(static_cast<float>(j) / static_cast<float>(segments), static_cast<float>(ringIdx));
    }
  const auto s = static_cast<std::uint32_t>(segments);
  for (std::uint32_t j = 0; j < s; ++j) {
    // a and b lie on the bottom ring, d and c above them. With 8 segments, j = 7 gives a = 7, b =
    // 0, c = 8, d = 15.
    const std::uint32_t a = j, b = (j + 1) % s, c = s + (j + 1) % s, d = s + j;
    m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
  }
  // Caps: a centre and a ring of their own (flat normals).
  for (int top = 0; top < 2; ++top) {
    const Vec3 n(0, top ? 1.0f : -1.0f, 0);
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    m.positions.push_back(n * h);
    m.normals.push_back(n);
    m.uvs.emplace_back(0.5f, 0.5f);
    for (int j = 0; j < segments; ++j) {
      m.positions.push_back(dir(j) * radius + n * h);
      m.normals.push_back(n);
      m.uvs.emplace_back(0.5f + 0.5f * dir(j).x, 0.5f + 0.5f * dir(j).z);
    }
    for (std::uint32_t j = 0; j < s; ++j) {
      const std::uint32_t a = centre + 1 + j, b = centre + 1 + (j + 1) % s;
      // Angles run from X towards Z, and X cross Z is -Y, so the top cap takes its rim vertices in
      // reverse to face up.
      if (top)
        m.indices.insert(m.indices.end(), {centre, b, a});
      else
        m.indices.insert(m.indices.end(), {centre, a, b});
    }
  }
  FaceOutward(m);
  return m;
}

Mesh Sphere(float radius, int segments, int rings) {
  // Two rings give the profile pole, equator, pole, the fewest points `Lathe` can take.
  rings = std::max(2, rings);
  Profile p;
  for (int k = 0; k <= rings; ++k) {
    const float t = kPi * static_cast<float>(k) / static_cast<float>(rings);
    p.emplace_back(-radius * std::cos(t), radius * std::sin(t));
  }
  return Lathe(p, std::max(3, segments), 1);
}

Mesh Capsule(float radius, float height, int segments, int rings) {
  rings = std::max(1, rings);
  // `height` includes both round ends. Radius 0.5 and height 2 leave cyl = 0.5, a straight part
  // from -0.5 to 0.5; a height below twice the radius gives a sphere.
  const float half = std::max(height * 0.5f, radius);
  const float cyl = half - radius;
  Profile p;
  for (int k = 0; k <= rings; ++k) {
    const float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(rings);
    p.emplace_back(-cyl - radius * std::cos(t), radius * std::sin(t));
  }
  for (int k = rings; k >= 0; --k) {
    const float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(rings);
    // A second equator ring at the same place would add a band of zero-area triangles.
    if (k == rings && cyl <= 0) continue;  // no straight part: the equator ring is shared
    p.emplace_back(cyl + radius * std::cos(t), radius * std::sin(t));
  }
  return Lathe(p, std::max(3, segments), 1);
}

Mesh Roller(float radius, float width, int segments, int rings) {
  rings = std::max(1, rings);
  const float hw = width * 0.5f;
  // Radius 1 and width 1 give hw = 0.5 and e = min(0.1, 0.15) = 0.1, so the cap rings sit at radii
  // 0.3 and 0.6 and the rim starts at 0.9.
  const float e = std::min(0.2f * hw, 0.15f * radius);  // rim rounding
  constexpr int kCapRings = 3;                           // flat end: pole + 2 rings
  constexpr int kRimSteps = 3;
  Profile p;
  auto side = [&](float sign) {
    Profile s;
    s.emplace_back(-hw, 0.0f);
    for (int k = 1; k < kCapRings; ++k)
      s.emplace_back(-hw, (radius - e) * static_cast<float>(k) / static_cast<float>(kCapRings));
    for (int k = 0; k <= kRimSteps; ++k) {
      const float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(kRimSteps);
      s.emplace_back(-hw + e - e * std::cos(t), radius - e + e * std::sin(t));
    }
    // Both sides are listed from pole to rim; the mirrored one is appended in reverse so that the
    // whole profile runs from -hw to hw.
    for (auto& q : s) q.first *= sign;
    return s;
  };
  Profile left = side(1.0f), right = side(-1.0f);
  p = left;
  const float x0 = -hw + e, x1 = hw - e;
  // Adds only the rings between the two rims, which already end at x0 and x1. With `rings` = 1
  // nothing is added and the rims join directly.
  for (int k = 1; k < rings; ++k)
    p.emplace_back(x0 + (x1 - x0) * static_cast<float>(k) / static_cast<float>(rings), radius);
  p.insert(p.end(), right.rbegin(), right.rend());
  return Lathe(p, std::max(3, segments), 0);
}

void ComputeNormals(Mesh& m) {
  m.normals.assign(m.positions.size(), Vec3(0.0f));
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    // Left unnormalized: its length is twice the triangle's area, so larger triangles weigh more
    // in the shared vertex normal.
    const Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    m.normals[a] += n;
    m.normals[b] += n;
    m.normals[c] += n;
  }
  for (auto& n : m.normals) {
    const float len = glm::length(n);
    // Vertices touched by no triangle, or only by zero-area ones, get +Y instead of a division by
    // zero.
    n = len > 0 ? n / len : Vec3(0, 1, 0);
  }
}

bool IsClosed(const Mesh& m) {
  if (m.indices.empty() || m.indices.size() % 3 != 0) return false;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
  for (std::size_t i = 0; i < m.indices.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      const auto a = m.indices[i + k], b = m.indices[i + (k + 1) % 3];
      if (a == b) return false;
      // Neighbours wound alike run their shared edge in opposite directions, so a repeat means a
      // flipped neighbour or more than two triangles on one edge.
      if (++directed[{a, b}] > 1) return false;  // the same edge run twice the same way
    }
  for (const auto& [edge, count] : directed)
    if (!directed.count({edge.second, edge.first})) return false;
  return true;
}

}  // namespace mesh_factory
