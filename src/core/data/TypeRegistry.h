#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/data/FieldContext.h"
#include "core/data/TypeBuilder.h"
#include "core/data/TypeInfo.h"

/// Every component type that scene data can create, by name, with its factory, fields and
/// methods. Owned by World (`world.Types()`); filled at start-up by the subsystems'
/// `RegisterXTypes(TypeRegistry&)` functions, read by scene loading.
class TypeRegistry {
 public:
  TypeRegistry();
  ~TypeRegistry();
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  /// Registers T (a default-constructible Component) under `name` and lets it describe its fields
  /// through a public `static void Describe(TypeBuilder<T>&)` when it has one. Registering a
  /// name again replaces the earlier type.
  template <class T>
  void Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    static_assert(std::is_default_constructible_v<T>, "registered types need a default constructor");
    auto info = std::make_unique<TypeInfo>(name);
    info->SetFactory([name]() -> std::unique_ptr<Component> {
      auto c = std::make_unique<T>();
      c->SetTypeName(name);
      return c;
    });
    if constexpr (requires(TypeBuilder<T>& b) { T::Describe(b); }) {
      TypeBuilder<T> builder(*info, *this);
      T::Describe(builder);
    }
    Add(std::type_index(typeid(T)), std::move(info));
  }

  /// True when a type of this name is registered.
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  /// Makes a default-constructed component of a registered type; nullptr for unknown names.
  std::unique_ptr<Component> Create(const std::string& name) const;
  /// The type of this name, or nullptr.
  const TypeInfo* Find(std::string_view name) const;
  /// Registered name of a C++ type, or "" when it was never registered.
  std::string NameOf(std::type_index type) const;
  template <class T>
  std::string NameOf() const {
    return NameOf(std::type_index(typeid(T)));
  }
  /// Value names of an enum given through `TypeBuilder::Enum`, or nullptr.
  const EnumNames* FindEnum(std::type_index type) const;
  /// Every registered name, sorted.
  std::vector<std::string> Names() const;

 private:
  friend void AddEnumNames(TypeRegistry&, std::type_index, EnumNames);
  void Add(std::type_index type, std::unique_ptr<TypeInfo> info);

  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
  std::unordered_map<std::type_index, std::string> names_;
  std::unordered_map<std::type_index, EnumNames> enums_;
};
