#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/data/FieldCodec.h"

/// A set of physics layers (0..31) as 32 bits; queries consider colliders whose node's layer is
/// in the set.
struct LayerMask {
  std::uint32_t value = 0;

  static LayerMask Everything() { return LayerMask{0xFFFFFFFFu}; }
  static LayerMask Of(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers) m.value |= (1u << (static_cast<unsigned>(l) & 31u));
    return m;
  }
  bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (value & (1u << static_cast<unsigned>(layer))) != 0;
  }
  friend bool operator==(LayerMask, LayerMask) = default;
};

/// Scene data writes a layer mask as a list of layer numbers (`[8, 9]`) or as its 32-bit
/// integer value (`256`).
template <>
struct FieldCodec<LayerMask> {
  static bool Decode(const nlohmann::json& j, LayerMask& out, const FieldContext& ctx,
                     FieldError& err);
};
