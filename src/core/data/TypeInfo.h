#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class Component;
class FieldContext;

/// Why a field value was rejected: `path` is a JSON pointer below the field ("" for the value
/// itself, "/2" for an element of a list), `message` says what was wrong.
struct FieldError {
  std::string path;
  std::string message;
};

/// One field settable from scene data. `set` writes a JSON value into the field of a component
/// of the owning type; it returns false (and fills the error) when the value does not fit.
struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const nlohmann::json&, const FieldContext&, FieldError&)> set;
};

/// A field that scene data must set (a required reference): `isSet` tells, once the values are
/// written, whether a component of the owning type has it.
struct RequiredInfo {
  std::string name;
  std::function<bool(const Component&)> isSet;
};

/// A no-argument method that scene data can wire as a listener (see `PersistentCall`).
struct MethodInfo {
  std::string name;
  /// Calls the method on a component of the owning type.
  std::function<void(Component&)> call;
};

/// What the registry knows about one component type: its name, factory, fields and methods.
/// Owned by `TypeRegistry`; filled by `TypeBuilder`.
class TypeInfo {
 public:
  explicit TypeInfo(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  /// A default-constructed component of this type, its type name set.
  std::unique_ptr<Component> Create() const;
  /// Field by name, or nullptr.
  const FieldInfo* FindField(std::string_view name) const;
  /// Method by name, or nullptr.
  const MethodInfo* FindMethod(std::string_view name) const;
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  const std::vector<MethodInfo>& Methods() const { return methods_; }
  /// Fields a component of this type cannot do without; loading fails when one is not set.
  const std::vector<RequiredInfo>& RequiredFields() const { return required_; }

  // Filled by TypeBuilder and TypeRegistry. A name given twice replaces the earlier entry,
  // so a derived class may redescribe a field it inherited.
  void SetFactory(std::function<std::unique_ptr<Component>()> f) { factory_ = std::move(f); }
  void AddField(FieldInfo f);
  void AddMethod(MethodInfo m);
  void AddRequired(RequiredInfo r) { required_.push_back(std::move(r)); }

 private:
  std::string name_;
  std::function<std::unique_ptr<Component>()> factory_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::vector<RequiredInfo> required_;
};
