/*
 * Reads a layer mask from scene JSON, as a list of layers or one integer, and leaves the output
 * untouched on failure.
 */
#include "core/physics/LayerMask.h"

#include <string>

#include <nlohmann/json.hpp>

bool FieldCodec<LayerMask>::Decode(const nlohmann::json& j, LayerMask& out, const FieldContext& ctx,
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
      // The list [8, 9] gives 256 + 512 = 768; a repeated layer changes nothing, and an empty list
      // gives 0.
      m.value |= 1u << static_cast<unsigned>(layer);
    }
    out = m;
    return true;
  }
  // Signed 64 bits, because 0xFFFFFFFF does not fit a signed 32-bit integer.
  std::int64_t v = 0;
  if (!field_codec::DecodeInteger(j, 0, 0xFFFFFFFFu, v, err)) {
    err.message = "expected a list of layers 0..31 or a 32-bit mask, got " +
                  field_codec::Describe(j);
    return false;
  }
  out.value = static_cast<std::uint32_t>(v);
  return true;
}
