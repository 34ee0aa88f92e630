#pragma once
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/data/DataError.h"
#include "core/data/FieldCodec.h"

/// One member of a plain record read from scene data: its JSON key and the member.
template <class R, class M>
struct RecordMember {
  const char* key;
  M R::*member;
};

/// Reads a JSON object into a plain record (a struct without a type of its own in the
/// registry), one key per member; keys may be left out (the member keeps its value), an
/// unknown key fails with its path. Used by `FieldCodec` specialisations of such records:
///
///   template <> struct FieldCodec<Stage> {
///     static bool Decode(const nlohmann::json& j, Stage& s, const FieldContext& c, FieldError& e) {
///       return DecodeRecord(j, s, c, e, RecordMember<Stage, Ref<ImageView>>{"image", &Stage::image});
///     }
///   };
template <class R, class... M>
bool DecodeRecord(const nlohmann::json& j, R& out, const FieldContext& ctx, FieldError& err,
                  RecordMember<R, M>... members) {
  if (!j.is_object()) return field_codec::Expected(err, "an object { ... }", j);
  for (auto& item : j.items()) {
    // Named references, not structured bindings: clang 14 (the WebAssembly build) cannot
    // capture those in the lambda below.
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    bool known = false;
    bool ok = true;
    auto tryMember = [&](auto m) {
      if (known || key != m.key) return;
      known = true;
      using F = std::remove_reference_t<decltype(out.*(m.member))>;
      ok = FieldCodec<F>::Decode(value, out.*(m.member), ctx, err);
    };
    (tryMember(members), ...);
    if (!known) {
      err.path = DataError::PointerToken(key);
      err.message = "unknown field";
      return false;
    }
    if (!ok) {
      err.path = DataError::PointerToken(key) + err.path;
      return false;
    }
  }
  return true;
}
