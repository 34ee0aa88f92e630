#pragma once
// Closed test meshes for the slicer, each built with the quirks real content has: split
// vertices along seams and hard edges, rings of vertices at one x, holes and several shells.
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/geometry/Mesh.h"

namespace test_meshes {

inline void AddVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
}

/// Axis-aligned box from `lo` to `hi`, 24 vertices (each face its own, flat normals).
inline Mesh Box(Vec3 lo = Vec3(-0.5f), Vec3 hi = Vec3(0.5f)) {
  Mesh m;
  const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  // Faces counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    const std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) AddVertex(m, c[faces[f][k]], normals[f], uv[k]);
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

/// Closed cylinder along X (the roller's body shape): `segments` around, `rings` bands along
/// its width, a uv seam at angle 0 whose vertices are duplicated, flat end discs.
inline Mesh Barrel(float radius, float width, int segments, int rings) {
  Mesh m;
  const float pi = 3.14159265358979f;
  auto at = [&](int s) {
    const float a = 2.0f * pi * static_cast<float>(s % segments) / static_cast<float>(segments);
    return Vec2(std::cos(a), std::sin(a));
  };
  for (int r = 0; r <= rings; ++r) {
    const float x = -0.5f * width + width * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const Vec2 d = at(s);
      AddVertex(m, {x, radius * d.x, radius * d.y}, {0, d.x, d.y},
                {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  for (int end = 0; end < 2; ++end) {
    const float x = end == 0 ? -0.5f * width : 0.5f * width;
    const float nx = end == 0 ? -1.0f : 1.0f;
    const std::uint32_t centre = static_cast<std::uint32_t>(m.positions.size());
    AddVertex(m, {x, 0, 0}, {nx, 0, 0}, {0.5f, 0.5f});
    for (int s = 0; s < segments; ++s) {
      const Vec2 d = at(s);
      AddVertex(m, {x, radius * d.x, radius * d.y}, {nx, 0, 0}, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y});
    }
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = centre + 1 + s, b = centre + 1 + (s + 1) % segments;
      if (end == 0) m.indices.insert(m.indices.end(), {centre, b, a});
      else m.indices.insert(m.indices.end(), {centre, a, b});
    }
  }
  return m;
}

/// Torus around the Y axis: its cut by y = 0 is a ring with a hole, by x = 0 two discs.
inline Mesh Torus(float major, float minor, int segments, int sides) {
  Mesh m;
  const float pi = 3.14159265358979f;
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const float u = 2.0f * pi * static_cast<float>(i) / static_cast<float>(segments);
      const float v = 2.0f * pi * static_cast<float>(j) / static_cast<float>(sides);
      const Vec3 centre(major * std::cos(u), 0, major * std::sin(u));
      const Vec3 n(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
      AddVertex(m, centre + minor * n, n, {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(sides)});
    }
  auto id = [&](int i, int j) { return static_cast<std::uint32_t>((i % segments) * sides + (j % sides)); };
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const std::uint32_t a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      m.indices.insert(m.indices.end(), {a, d, c, a, c, b});
    }
  return m;
}

/// L-shaped prism along Z: the union of [0,2]×[0,1] and [0,1]×[0,2] in x, y, depth 1. Its
/// face at y = 1 (x from 1 to 2) lies in the plane y = 1.
inline Mesh LPrism() {
  Mesh m;
  const Vec2 outline[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  for (int z = 0; z < 2; ++z)
    for (const Vec2& p : outline) AddVertex(m, {p.x, p.y, static_cast<float>(z)}, {0, 0, z ? 1.0f : -1.0f}, p);
  // Front (z = 1) counter-clockwise seen from +z, back reversed.
  const std::uint32_t fan[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
  for (const auto& t : fan) {
    m.indices.insert(m.indices.end(), {6 + t[0], 6 + t[1], 6 + t[2]});
    m.indices.insert(m.indices.end(), {t[0], t[2], t[1]});
  }
  for (std::uint32_t k = 0; k < 6; ++k) {
    const std::uint32_t k1 = (k + 1) % 6;
    m.indices.insert(m.indices.end(), {k, k1, 6 + k1, k, 6 + k1, 6 + k});
  }
  return m;
}

/// Two boxes side by side in one mesh: one cut crosses both and leaves two loops per cap.
inline Mesh TwoBoxes() {
  Mesh a = Box({-2, -0.5f, -0.5f}, {-1, 0.5f, 0.5f});
  const Mesh b = Box({1, -0.5f, -0.5f}, {2, 0.5f, 0.5f});
  const std::uint32_t base = static_cast<std::uint32_t>(a.positions.size());
  a.positions.insert(a.positions.end(), b.positions.begin(), b.positions.end());
  a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
  a.uvs.insert(a.uvs.end(), b.uvs.begin(), b.uvs.end());
  for (std::uint32_t i : b.indices) a.indices.push_back(base + i);
  return a;
}

/// A closed profile in (radius, height), counter-clockwise, turned around the Y axis with
/// `segments` steps: a tube from a rectangle, a cup from an L-shaped outline whose first and
/// last points lie on the axis. Vertices on the axis are one vertex per profile point.
inline Mesh Lathe(const std::vector<Vec2>& profile, int segments) {
  Mesh m;
  const float pi = 3.14159265358979f;
  const std::uint32_t n = static_cast<std::uint32_t>(profile.size());
  std::vector<std::uint32_t> first(n);
  for (std::uint32_t j = 0; j < n; ++j) {
    first[j] = static_cast<std::uint32_t>(m.positions.size());
    const int count = profile[j].x == 0.0f ? 1 : segments;
    for (int i = 0; i < count; ++i) {
      const float a = 2.0f * pi * static_cast<float>(i) / static_cast<float>(segments);
      AddVertex(m, {profile[j].x * std::cos(a), profile[j].y, profile[j].x * std::sin(a)}, {std::cos(a), 0, std::sin(a)},
                {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(n)});
    }
  }
  auto at = [&](std::uint32_t j, int i) { return profile[j].x == 0.0f ? first[j] : first[j] + static_cast<std::uint32_t>(i % segments); };
  for (std::uint32_t j = 0; j < n; ++j) {
    const std::uint32_t k = (j + 1) % n;
    for (int i = 0; i < segments; ++i) {
      const std::uint32_t a = at(j, i), b = at(k, i), c = at(k, i + 1), d = at(j, i + 1);
      if (a != d) m.indices.insert(m.indices.end(), {a, c, d});
      if (b != c) m.indices.insert(m.indices.end(), {a, b, c});
    }
  }
  return m;
}

/// Tube along Y: outer radius 0.5, inner 0.3, height 1.
inline Mesh Tube(int segments = 32) { return Lathe({{0.3f, 0}, {0.5f, 0}, {0.5f, 1}, {0.3f, 1}}, segments); }
/// Cup along Y: radius 0.5, wall and bottom 0.1 thick, height 1, open at the top.
inline Mesh Cup(int segments = 32) {
  return Lathe({{0, 0}, {0.5f, 0}, {0.5f, 1}, {0.4f, 1}, {0.4f, 0.1f}, {0, 0.1f}}, segments);
}

}  // namespace test_meshes
