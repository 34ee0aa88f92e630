#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

// Only the forward declarations: this header reaches most of the code through TypeBuilder.h, and
// the whole JSON library costs seconds per file. The codecs touch a JSON value only through the
// helpers below, which FieldCodec.cpp defines.
#include <nlohmann/json_fwd.hpp>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/data/FieldContext.h"
#include "core/data/PersistentCall.h"
#include "core/data/TemplateRef.h"
#include "core/data/TypeInfo.h"

/// Helpers shared by the field codecs (FieldCodec.cpp).
namespace field_codec {
/// Short text of a JSON value for messages: texts quoted, long values cut.
std::string Describe(const nlohmann::json& j);
/// Fills `err` with "expected <what>, got <value>" and returns false.
bool Expected(FieldError& err, const char* what, const nlohmann::json& got);
/// Reads an integer (an integral floating value such as 3.0 is accepted) within [lo, hi].
bool DecodeInteger(const nlohmann::json& j, std::int64_t lo, std::uint64_t hi, std::int64_t& out,
                   FieldError& err);
/// Reads a finite number.
bool DecodeNumber(const nlohmann::json& j, double& out, FieldError& err);
/// Reads an array of `n` numbers (or `alt` numbers when alt != 0; the missing ones keep `out`).
bool DecodeFloats(const nlohmann::json& j, float* out, std::size_t n, std::size_t alt,
                  const char* what, FieldError& err);
/// Reads `{"ref": "A/B#Type"}` and looks it up. `isNull` is set for a JSON null.
bool DecodeRef(const nlohmann::json& j, const FieldContext& ctx, RefTarget& out, bool& isNull,
               FieldError& err);
/// Enum value from an integer or a registered name.
bool DecodeEnum(const nlohmann::json& j, std::type_index type, const FieldContext& ctx,
                std::int64_t& out, FieldError& err);
bool DecodeTemplateRef(const nlohmann::json& j, const FieldContext& ctx, TemplateRef& out,
                       FieldError& err);
bool DecodePersistentCall(const nlohmann::json& j, const FieldContext& ctx, PersistentCall& out,
                          FieldError& err);
/// Reads a JSON boolean.
bool DecodeBool(const nlohmann::json& j, bool& out, FieldError& err);
/// Reads a JSON text.
bool DecodeText(const nlohmann::json& j, std::string& out, FieldError& err);
/// Number of items of a JSON array; false with `err` filled when `j` is no array.
bool DecodeArraySize(const nlohmann::json& j, std::size_t& size, FieldError& err);
/// Item `i` of a JSON array (i below its size).
const nlohmann::json& ArrayItem(const nlohmann::json& j, std::size_t i);
/// Message for a component reference that found no component of the wanted type.
std::string MissingComponent(const RefTarget& t, const std::string& wanted);

template <class F>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class F>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
  using Element = E;
};
template <class>
inline constexpr bool kUnsupported = false;
}  // namespace field_codec

/// Writes one scene-data JSON value into a field of type F. Supported: bool, integers, float,
/// double, std::string, enums, Vec2, Vec3, Color/Vec4, Quat (Euler degrees [x, y, z]),
/// Ref<SceneNode>, Ref<C> (C a component class or an interface one implements), TemplateRef,
/// PersistentCall and std::vector of any of these. Other kinds (e.g. Curve) add a full
/// specialisation with the same static `Decode`. `Decode` returns false with `err` filled when
/// the value does not fit; it is called only while a scene file is being built.
template <class F>
struct FieldCodec {
  static bool Decode(const nlohmann::json& j, F& out, const FieldContext& ctx, FieldError& err) {
    using namespace field_codec;
    if constexpr (std::is_same_v<F, bool>) {
      return DecodeBool(j, out, err);
    } else if constexpr (std::is_integral_v<F>) {
      std::int64_t v = 0;
      if (!DecodeInteger(j, static_cast<std::int64_t>(std::numeric_limits<F>::min()),
                         static_cast<std::uint64_t>(std::numeric_limits<F>::max()), v, err))
        return false;
      out = static_cast<F>(v);
      return true;
    } else if constexpr (std::is_floating_point_v<F>) {
      double v = 0;
      if (!DecodeNumber(j, v, err)) return false;
      if (std::isinf(static_cast<F>(v))) return Expected(err, "a number in range", j);
      out = static_cast<F>(v);
      return true;
    } else if constexpr (std::is_same_v<F, std::string>) {
      return DecodeText(j, out, err);
    } else if constexpr (std::is_enum_v<F>) {
      std::int64_t v = 0;
      if (!DecodeEnum(j, std::type_index(typeid(F)), ctx, v, err)) return false;
      out = static_cast<F>(v);
      return true;
    } else if constexpr (std::is_same_v<F, Vec2>) {
      return DecodeFloats(j, &out.x, 2, 0, "[x, y]", err);
    } else if constexpr (std::is_same_v<F, Vec3>) {
      return DecodeFloats(j, &out.x, 3, 0, "[x, y, z]", err);
    } else if constexpr (std::is_same_v<F, Vec4>) {
      // Colours: [r, g, b, a] with each channel 0..1; [r, g, b] means opaque.
      Vec4 v(0, 0, 0, 1);
      if (!DecodeFloats(j, &v.x, 4, 3, "[r, g, b, a]", err)) return false;
      out = v;
      return true;
    } else if constexpr (std::is_same_v<F, Quat>) {
      Vec3 euler(0.0f);
      if (!DecodeFloats(j, &euler.x, 3, 0, "Euler angles [x, y, z] in degrees", err)) return false;
      out = math::FromEulerDegrees(euler);
      return true;
    } else if constexpr (IsRef<F>::value) {
      using T = typename IsRef<F>::Target;
      RefTarget t;
      bool isNull = false;
      if (!DecodeRef(j, ctx, t, isNull, err)) return false;
      if (isNull) {
        out = F();
        return true;
      }
      if constexpr (std::is_same_v<T, SceneNode> || std::is_same_v<T, Object>) {
        if (t.component) {
          if constexpr (std::is_same_v<T, Object>) {
            out = F(t.component);
            return true;
          }
          err.message = "this field takes a node; remove \"#" + t.typeName + "\" from the reference";
          return false;
        }
        out = F(t.node);
        return true;
      } else {
        T* hit = nullptr;
        Component* owner = nullptr;
        if (t.component) {
          hit = dynamic_cast<T*>(t.component);
          owner = t.component;
        } else {
          for (auto& c : t.node->Components()) {
            if ((hit = dynamic_cast<T*>(c.get()))) {
              owner = c.get();
              break;
            }
          }
        }
        if (!hit) {
          err.message = MissingComponent(t, ctx.TypeNameOf(std::type_index(typeid(T))));
          return false;
        }
        out = F(hit, owner->Life());
        return true;
      }
    } else if constexpr (IsVector<F>::value) {
      using E = typename IsVector<F>::Element;
      std::size_t size = 0;
      if (!DecodeArraySize(j, size, err)) return false;
      F items;
      items.reserve(size);
      for (std::size_t i = 0; i < size; ++i) {
        E item{};
        if (!FieldCodec<E>::Decode(ArrayItem(j, i), item, ctx, err)) {
          err.path = "/" + std::to_string(i) + err.path;
          return false;
        }
        items.push_back(std::move(item));
      }
      out = std::move(items);
      return true;
    } else if constexpr (std::is_same_v<F, TemplateRef>) {
      return DecodeTemplateRef(j, ctx, out, err);
    } else if constexpr (std::is_same_v<F, PersistentCall>) {
      return DecodePersistentCall(j, ctx, out, err);
    } else {
      static_assert(kUnsupported<F>, "this field type cannot be set from scene data: "
                                     "specialise FieldCodec<F> for it");
      return false;
    }
  }
};
