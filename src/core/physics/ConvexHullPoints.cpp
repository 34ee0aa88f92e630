/*
 * Thins a large point cloud to the points lying farthest along 256 fixed directions, so at most
 * 256 remain. Clouds of up to 96 points come back unchanged. The direction table is built on first
 * use; one pass over the points then finds the best index per direction, and repeated indices are
 * dropped before the points are copied out.
 */
#include "core/physics/ConvexHullPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {
constexpr std::size_t kMaxHullPoints = 96;
constexpr int kDirections = 256;

struct Directions {
  std::array<float, kDirections> x, y, z;
  Directions() {
    const float golden = 2.39996323f;
    for (int i = 0; i < kDirections; ++i) {  // Fibonacci sphere
      // Heights sit at the middle of equal bands, from 0.99609375 at i = 0 down to -0.99609375 at
      // i = 255, so no direction falls exactly on a pole.
      const float h = 1 - 2 * (static_cast<float>(i) + 0.5f) / kDirections;
      const float r = std::sqrt(std::max(0.0f, 1 - h * h));
      x[i] = std::cos(golden * static_cast<float>(i)) * r;
      y[i] = h;
      z[i] = std::sin(golden * static_cast<float>(i)) * r;
    }
  }
};
}  // namespace

std::vector<Vec3> ConvexHullPoints(const std::vector<Vec3>& points) {
  if (points.size() <= kMaxHullPoints) return points;
  static const Directions dirs;
  // Every point against all directions at once (the inner loop vectorises: masks, no
  // branches); ties keep the first point, as a walk per direction would.
  alignas(32) float best[kDirections];
  alignas(32) std::int32_t at[kDirections] = {};
  for (float& b : best) b = -1e30f;
  const float* dx = dirs.x.data();
  const float* dy = dirs.y.data();
  const float* dz = dirs.z.data();
  for (std::size_t k = 0; k < points.size(); ++k) {
    const float px = points[k].x, py = points[k].y, pz = points[k].z;
    const std::int32_t index = static_cast<std::int32_t>(k);
    for (int i = 0; i < kDirections; ++i) {
      const float v = px * dx[i] + py * dy[i] + pz * dz[i];
      // Must be taken before best[i] is raised below, or the comparison would no longer see the
      // old value and the index would not follow.
      const std::int32_t better = -static_cast<std::int32_t>(v > best[i]);  // all ones or zero
      best[i] = v > best[i] ? v : best[i];
      at[i] = (index & better) | (at[i] & ~better);
    }
  }
  std::vector<std::uint32_t> picked;
  // One point can win several directions; it is kept once, in the order of the first direction it
  // won.
  for (int i = 0; i < kDirections; ++i)
    if (std::find(picked.begin(), picked.end(), static_cast<std::uint32_t>(at[i])) == picked.end())
      picked.push_back(static_cast<std::uint32_t>(at[i]));
  std::vector<Vec3> out;
  out.reserve(picked.size());
  for (std::uint32_t k : picked) out.push_back(points[k]);
  return out;
}
