#pragma once
#include <cstdint>
#include <string>

/// The first numbers a world's `Random` draws from one seed, as one line of text, so that the
/// browser build's sequence can be set beside the desktop program's (a replay follows the same
/// run only where both draw the same numbers).
class RandomDraws {
 public:
  /// "ints 46 21 85 54 -370522347 floats bf15a998 bf715320 3ec17568 3ef04dc4 raw 3507f3d820833719"
  /// (seed 12345): four ints in [0, 100), one over the whole int range, three floats in [-1, 1)
  /// and one in [0, 1), each float as its bit pattern, then the engine's next raw output.
  static std::string Line(std::uint64_t seed);
};
