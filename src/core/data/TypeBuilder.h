#pragma once
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/Component.h"
#include "core/data/FieldCodec.h"
#include "core/data/TypeInfo.h"

class TypeRegistry;
/// Adds an enum's value names to the registry (defined in TypeRegistry.cpp).
void AddEnumNames(TypeRegistry& registry, std::type_index type, EnumNames names);

/// Describes one component type T for scene data; handed to `T::Describe` by
/// `TypeRegistry::Register<T>`. Lives only during registration.
template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeInfo& info, TypeRegistry& registry) : info_(info), registry_(registry) {}

  /// Field settable from scene data under `name` (a member of T or of a base of T). Supported
  /// member types: those of `FieldCodec` (bool, int, float, double, std::string, Vec2, Vec3,
  /// Color as [r, g, b, a], Quat as Euler degrees [x, y, z], enums, Ref<SceneNode>, Ref<C>,
  /// TemplateRef, PersistentCall, SceneEvent, std::vector of these).
  template <class F, class B>
  TypeBuilder& Field(std::string name, F B::*member) {
    static_assert(std::is_base_of_v<B, T>, "the member must belong to T or a base of T");
    static_assert(!std::is_function_v<F>, "use Method() for member functions");
    info_.AddField(FieldInfo{std::move(name), [member](Component& c, const nlohmann::json& j,
                                                       const FieldContext& ctx, FieldError& err) {
                               B& obj = static_cast<T&>(c);
                               return FieldCodec<F>::Decode(j, obj.*member, ctx, err);
                             }});
    return *this;
  }

  /// Field as above whose decoded value must pass `check`: it returns "" when the value is
  /// acceptable, else the message of the load error (e.g. "expected a size >= 0, got -1").
  template <class F, class B, class Check>
    requires std::is_invocable_r_v<std::string, Check, const F&>
  TypeBuilder& Field(std::string name, F B::*member, Check check) {
    static_assert(std::is_base_of_v<B, T>, "the member must belong to T or a base of T");
    info_.AddField(FieldInfo{std::move(name), [member, check](Component& c, const nlohmann::json& j,
                                                              const FieldContext& ctx,
                                                              FieldError& err) {
                               F value = static_cast<T&>(c).*member;
                               if (!FieldCodec<F>::Decode(j, value, ctx, err)) return false;
                               std::string problem = check(value);
                               if (!problem.empty()) {
                                 err.message = std::move(problem);
                                 return false;
                               }
                               B& obj = static_cast<T&>(c);
                               obj.*member = std::move(value);
                               return true;
                             }});
    return *this;
  }

  /// Names of an enum's values for JSON texts (integers are accepted as well).
  template <class E>
  TypeBuilder& Enum(std::vector<std::pair<std::string, E>> names) {
    static_assert(std::is_enum_v<E>);
    EnumNames out;
    out.reserve(names.size());
    for (auto& [n, v] : names) out.emplace_back(std::move(n), static_cast<std::int64_t>(v));
    AddEnumNames(registry_, std::type_index(typeid(E)), std::move(out));
    return *this;
  }

  /// A no-argument method (of T or a base of T) that scene data can wire as an event listener.
  template <class B>
  TypeBuilder& Method(std::string name, void (B::*method)()) {
    static_assert(std::is_base_of_v<B, T>, "the method must belong to T or a base of T");
    info_.AddMethod(MethodInfo{std::move(name), [method](Component& c) {
                                 B& obj = static_cast<T&>(c);
                                 (obj.*method)();
                               }});
    return *this;
  }

  /// A reference field (as `Field`) that scene data must set: a component whose `name` is
  /// missing, null or names nothing fails the load with one line naming the component.
  template <class R, class B>
  TypeBuilder& Required(std::string name, Ref<R> B::*member) {
    Field(name, member);
    info_.AddRequired(RequiredInfo{std::move(name), [member](const Component& c) {
                                     const B& obj = static_cast<const T&>(c);
                                     return static_cast<bool>(obj.*member);
                                   }});
    return *this;
  }

  /// Adds the fields and methods that base class B describes in its own `Describe`.
  template <class B>
  TypeBuilder& Inherit() {
    static_assert(std::is_base_of_v<B, T> && std::is_base_of_v<Component, B>);
    TypeBuilder<B> base(info_, registry_);
    B::Describe(base);
    return *this;
  }

 private:
  TypeInfo& info_;
  TypeRegistry& registry_;
};
