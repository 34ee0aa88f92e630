#pragma once
#include <cmath>
#include <cstdint>
#include <random>

/// Seeded random numbers of one world; deterministic for a given seed, and the same sequence on
/// every standard library: the engine's raw output is fixed by the language, the standard
/// distributions are not (libstdc++ and libc++ map it differently), so the mapping is our own.
class Random {
 public:
  explicit Random(std::uint64_t seed = 12345) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(maxExclusive) - static_cast<std::int64_t>(minInclusive));
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(Below(span)));
  }
  /// Float in [minInclusive, maxExclusive) (half-open, like the int form); minInclusive when
  /// the range is empty.
  float Range(float minInclusive, float maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const float v = minInclusive + (maxExclusive - minInclusive) * Value();
    // Scaling can round up onto the upper end; that end is not part of the range.
    return v < maxExclusive ? v : std::nextafter(maxExclusive, minInclusive);
  }
  /// Float in [0, 1): the top 24 bits of one draw, so every value is exact in a float.
  float Value() { return static_cast<float>(engine_() >> 40) * 0x1p-24f; }
  /// The engine's next raw 64-bit draw.
  std::uint64_t Next() { return engine_(); }

 private:
  /// Uniform in [0, span) for span >= 1, without modulo bias: draws that fall in the last,
  /// incomplete copy of the span are drawn again.
  std::uint64_t Below(std::uint64_t span) {
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    for (;;) {
      const std::uint64_t r = engine_();
      if (r < limit) return r % span;
    }
  }

  std::mt19937_64 engine_;
};
