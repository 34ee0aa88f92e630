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
                     FieldError& err) {
    (void)ctx;
    if (j.is_array()) {
      LayerMask m;
      for (std::size_t i = 0; i < j.size(); ++i) {
        std::int64_t layer = 0;
        if (!field_codec::DecodeInteger(j[i], 0, 31, layer, err)) {
          err.path = "/" + std::to_string(i);
          err.message = "expected a layer 0..31, got " + field_codec::Describe(j[i]);
          return false;
        }
        m.value |= 1u << static_cast<unsigned>(layer);
      }
      out = m;
      return true;
    }
    std::int64_t v = 0;
    if (!field_codec::DecodeInteger(j, 0, 0xFFFFFFFFu, v, err)) {
      err.message = "expected a list of layers 0..31 or a 32-bit mask, got " +
                    field_codec::Describe(j);
      return false;
    }
    out.value = static_cast<std::uint32_t>(v);
    return true;
  }
};
