#include "core/slicing/MeshTopology.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace MeshTopology {

double Extent(const std::vector<Vec3>& positions) {
  if (positions.empty()) return 0.0;
  Vec3 lo = positions[0], hi = positions[0];
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const Vec3 size = hi - lo;
  return std::max({static_cast<double>(size.x), static_cast<double>(size.y), static_cast<double>(size.z)});
}

double DefaultTolerance(const Mesh& mesh) { return Extent(mesh.positions) * 1e-6; }

std::vector<std::uint32_t> WeldPositions(const std::vector<Vec3>& positions, double tolerance) {
  const std::size_t n = positions.size();
  std::vector<std::uint32_t> rep(n);
  std::iota(rep.begin(), rep.end(), 0u);
  // Sort along a direction that no modelling axis follows, so that rings and grids of
  // vertices spread out and each vertex compares against only a few neighbours.
  const glm::dvec3 axis = glm::normalize(glm::dvec3(0.5773, 0.6193, 0.5321));
  std::vector<std::pair<double, std::uint32_t>> order(n);
  for (std::uint32_t i = 0; i < n; ++i) order[i] = {glm::dot(glm::dvec3(positions[i]), axis), i};
  std::sort(order.begin(), order.end());
  const double window = tolerance * 1.75;  // projections of points within tolerance per axis
  for (std::size_t k = 1; k < n; ++k) {
    const std::uint32_t i = order[k].second;
    const glm::dvec3 pi(positions[i]);
    for (std::size_t j = k; j-- > 0;) {
      if (order[k].first - order[j].first > window) break;
      const std::uint32_t o = order[j].second;
      const glm::dvec3 d = glm::abs(glm::dvec3(positions[o]) - pi);
      if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) {
        rep[i] = std::min(rep[i], rep[o]);
        break;
      }
    }
  }
  // Point every vertex at the lowest index of its group.
  for (std::uint32_t i = 0; i < n; ++i) rep[i] = rep[rep[i]];
  return rep;
}

bool IsClosed(const Mesh& mesh, const std::vector<std::uint32_t>& weld) {
  const std::size_t vertexCount = mesh.positions.size();
  // Buckets of half-edges by their lower vertex (counting sort): each undirected edge must
  // appear exactly twice in its bucket, once in each direction.
  std::vector<std::uint32_t> start(vertexCount + 1, 0);
  auto forEachEdge = [&](auto&& fn) {
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const std::uint32_t w[3] = {weld[mesh.indices[t]], weld[mesh.indices[t + 1]], weld[mesh.indices[t + 2]]};
      if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;
      for (int e = 0; e < 3; ++e) fn(w[e], w[(e + 1) % 3]);
    }
  };
  std::size_t edges = 0;
  forEachEdge([&](std::uint32_t a, std::uint32_t b) {
    ++start[std::min(a, b) + 1];
    ++edges;
  });
  if (edges == 0) return false;
  for (std::size_t i = 0; i < vertexCount; ++i) start[i + 1] += start[i];
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  std::vector<std::uint32_t> entry(edges);  // (upper vertex << 1) | reversed
  forEachEdge([&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    entry[fill[lo]++] = (hi << 1) | (a > b ? 1u : 0u);
  });
  for (std::size_t v = 0; v < vertexCount; ++v) {
    for (std::uint32_t i = start[v]; i < start[v + 1]; ++i) {
      int forward = 0, backward = 0;
      for (std::uint32_t j = start[v]; j < start[v + 1]; ++j) {
        if ((entry[j] >> 1) != (entry[i] >> 1)) continue;
        ((entry[j] & 1u) ? backward : forward)++;
      }
      if (forward != 1 || backward != 1) return false;
    }
  }
  return true;
}

bool IsClosed(const Mesh& mesh) {
  for (std::uint32_t i : mesh.indices)
    if (i >= mesh.positions.size()) return false;
  if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) return false;
  return IsClosed(mesh, WeldPositions(mesh.positions, 0.0));
}

double Volume(const Mesh& mesh) {
  if (mesh.positions.empty()) return 0.0;
  // Relative to one vertex: the sum does not depend on the origin for a closed surface, and
  // small coordinates keep the products exact enough far from the origin.
  const glm::dvec3 o(mesh.positions[0]);
  double sum = 0.0;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const glm::dvec3 a = glm::dvec3(mesh.positions[mesh.indices[t]]) - o;
    const glm::dvec3 b = glm::dvec3(mesh.positions[mesh.indices[t + 1]]) - o;
    const glm::dvec3 c = glm::dvec3(mesh.positions[mesh.indices[t + 2]]) - o;
    sum += glm::dot(a, glm::cross(b, c));
  }
  return sum / 6.0;
}

}  // namespace MeshTopology
