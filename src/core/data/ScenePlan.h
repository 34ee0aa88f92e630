#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/SceneNode.h"

struct FieldInfo;
class TypeInfo;

/// One field value to write: the JSON value and its key stay in the plan's documents.
struct PlanField {
  const FieldInfo* info = nullptr;
  const nlohmann::json* value = nullptr;
  const std::string* key = nullptr;
  std::uint32_t file = 0;   ///< index into ScenePlan::files, for messages
  std::uint32_t scope = 0;  ///< reference scope the value's paths are looked up in
  std::uint32_t base = 0;   ///< index into ScenePlan::paths: the object holding the value
};

/// One component to make, with the values from its file and from template overrides, in order.
struct PlanComponent {
  const TypeInfo* type = nullptr;
  std::optional<bool> enabled;
  std::uint32_t enabledFile = 0;
  std::string enabledPath;
  std::vector<PlanField> fields;
  std::uint32_t file = 0;  ///< where the component is declared (ScenePlan::files, ::paths)
  std::uint32_t path = 0;
  Ref<Component> built;
};

/// One node to make. Template overrides are already applied to these values.
struct PlanNode {
  std::string name = "Node";
  std::string tag;  ///< empty: keep the default
  int layer = 0;
  bool active = true;
  Vec3 position{0.0f};
  Vec3 euler{0.0f};  ///< local rotation, Euler degrees
  Vec3 scale{1.0f};
  PlanNode* parent = nullptr;
  std::vector<PlanNode*> children;
  std::vector<PlanComponent> components;
  Ref<SceneNode> built;
};

/// The roots a reference path starts from: the top-level nodes of a scene file, or the one root
/// of a template (under the name it has in the template file, whatever an override renamed it to).
struct PlanScope {
  std::vector<std::pair<std::string, PlanNode*>> roots;
};

/// A scene file or template expanded into what to build, before any node exists: made by
/// ScenePlanner (which checks structure, types and field names), consumed by SceneBuilder.
struct ScenePlan {
  /// Scene name from the file ("" when it gives none).
  std::string name;
  /// Every node, each parent before its children (so they can be made in order, in batches).
  std::deque<PlanNode> nodes;
  std::vector<PlanNode*> roots;
  std::vector<PlanScope> scopes;
  /// Display names of the files involved (index = PlanField::file); the first is the main file.
  std::vector<std::string> files;
  /// JSON pointers of the component objects and override entries that values come from.
  std::vector<std::string> paths;
  /// Keeps the parsed documents alive while values point into them.
  std::vector<std::shared_ptr<const nlohmann::json>> docs;
};
