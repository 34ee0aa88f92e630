#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

class Component;
class SceneNode;
struct MethodInfo;

/// What a `{"ref": "A/B#Type"}` path names: the node, and the component when `#Type` was given.
struct RefTarget {
  SceneNode* node = nullptr;
  Component* component = nullptr;
  /// The `#Type` part of the path ("" when absent).
  std::string typeName;
};

/// Names of one enum's values, for enum fields written as text.
using EnumNames = std::vector<std::pair<std::string, std::int64_t>>;

/// What field codecs may ask while a scene file's values are written into components: reference
/// lookup within the file being loaded, enum names, registered type names and methods, and data
/// file checks. Implemented by the scene builder; lives only during the field pass.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  /// Looks up a reference path of the current file; false with `error` set when nothing matches.
  virtual bool Resolve(std::string_view refPath, RefTarget& out, std::string& error) const = 0;
  /// Value names registered for an enum type, or nullptr.
  virtual const EnumNames* FindEnum(std::type_index type) const = 0;
  /// Registered name of a C++ component type, or "" when it is not registered.
  virtual std::string TypeNameOf(std::type_index type) const = 0;
  /// Method `name` of the registered type of `c`, or nullptr.
  virtual const MethodInfo* FindMethod(const Component& c, std::string_view name) const = 0;
  /// Checks a data file path named in scene data: "" when it is a readable file inside the
  /// data directory, else the reason.
  virtual std::string CheckDataFile(std::string_view relPath) const = 0;
};
