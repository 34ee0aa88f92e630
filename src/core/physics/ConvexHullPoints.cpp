#include "core/physics/ConvexHullPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {
constexpr std::size_t kMaxHullPoints = 96;
constexpr int kDirections = 256;

struct Directions {
  std::array<float, kDirections> x, y, z;
  Directions() {
    const float golden = 2.39996323f;
    for (int i = 0; i < kDirections; ++i) {  // Fibonacci sphere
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
  // Every point against all directions at once (the inner loop vectorises); ties keep the
  // first point, as a walk per direction would.
  std::array<float, kDirections> best;
  std::array<std::uint32_t, kDirections> at{};
  best.fill(-1e30f);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vec3 p = points[k];
    for (int i = 0; i < kDirections; ++i) {
      const float v = p.x * dirs.x[i] + p.y * dirs.y[i] + p.z * dirs.z[i];
      const bool better = v > best[i];
      best[i] = better ? v : best[i];
      at[i] = better ? static_cast<std::uint32_t>(k) : at[i];
    }
  }
  std::vector<std::uint32_t> picked;
  for (int i = 0; i < kDirections; ++i)
    if (std::find(picked.begin(), picked.end(), at[i]) == picked.end()) picked.push_back(at[i]);
  std::vector<Vec3> out;
  out.reserve(picked.size());
  for (std::uint32_t k : picked) out.push_back(points[k]);
  return out;
}
