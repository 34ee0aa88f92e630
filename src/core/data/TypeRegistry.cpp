/*
 * Keeps three tables: type name to `TypeInfo`, C++ type to name, and enum type to value names.
 * `Register<T>` runs `T::Describe` first, which may add enum names, and calls `Add` last with the
 * finished description.
 */
#include "core/data/TypeRegistry.h"

#include <algorithm>

void AddEnumNames(TypeRegistry& registry, std::type_index type, EnumNames names) {
  auto& list = registry.enums_[type];
  for (auto& n : names) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.first == n.first; });
    if (it != list.end()) {
      // Same text again: the later value wins. Two texts may still share one value.
      it->second = n.second;
    } else {
      list.push_back(std::move(n));
    }
  }
}

TypeRegistry::TypeRegistry() = default;
TypeRegistry::~TypeRegistry() = default;

void TypeRegistry::Add(std::type_index type, std::unique_ptr<TypeInfo> info) {
  const std::string name = info->Name();
  names_[type] = name;
  // Replacing a name destroys its old `TypeInfo`, so pointers from an earlier `Find` dangle.
  types_[name] = std::move(info);
}

std::unique_ptr<Component> TypeRegistry::Create(const std::string& name) const {
  const TypeInfo* t = Find(name);
  return t ? t->Create() : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  // `std::less<>` lets the map compare a string_view without building a string.
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::string TypeRegistry::NameOf(std::type_index type) const {
  auto it = names_.find(type);
  return it == names_.end() ? std::string() : it->second;
}

const EnumNames* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  out.reserve(types_.size());
  for (auto& [name, info] : types_) out.push_back(name);
  return out;
}
