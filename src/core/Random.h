#pragma once
#include <cmath>
#include <cstdint>
#include <random>

/// Seeded random numbers of one world; deterministic for a given seed.
class Random {
 public:
  explicit Random(std::uint64_t seed = 12345) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
  }
  /// Float in [minInclusive, maxExclusive) (half-open, like the int form); minInclusive when
  /// the range is empty.
  float Range(float minInclusive, float maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution can round up onto its upper end; that end is not part of the range.
    const float v = std::uniform_real_distribution<float>(minInclusive, maxExclusive)(engine_);
    return v < maxExclusive ? v : std::nextafter(maxExclusive, minInclusive);
  }
  /// Float in [0, 1).
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};
