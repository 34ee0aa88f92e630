#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/ScenePlan.h"

class TemplateCache;
class TypeRegistry;

/// Expands a scene file or an object template into a ScenePlan: checks every node key, component
/// type and field name, instantiates templates (with their overrides) and rejects template
/// recursion. Errors are thrown as DataError, naming the file and JSON pointer of the fault.
class ScenePlanner {
 public:
  /// Most nodes one plan may hold (guards against templates that multiply without bound).
  static constexpr std::size_t kMaxNodes = 1'000'000;
  /// Deepest nesting of nodes and templates.
  static constexpr int kMaxDepth = 200;

  ScenePlanner(const TypeRegistry& types, TemplateCache& templates, std::string dataDir,
               ScenePlan& plan);

  /// Plans a scene document `{"name"?: text, "nodes": [node, ...]}` read from `file`.
  void AddScene(std::shared_ptr<const nlohmann::json> doc, const std::string& file);
  /// Plans template `rel` (data-relative) as one root; returns it.
  PlanNode& AddTemplate(const std::string& rel);

 private:
  using json = nlohmann::json;
  [[noreturn]] void Fail(std::uint32_t file, const std::string& path, std::string message) const;
  std::uint32_t AddFile(std::string display, std::shared_ptr<const json> doc);
  PlanNode& PlanNodeJson(const json& j, std::uint32_t file, std::uint32_t scope,
                         const std::string& path, PlanNode* parent, int depth);
  PlanNode& PlanInstance(const json& j, std::uint32_t file, std::uint32_t scope,
                         const std::string& path, PlanNode* parent, int depth);
  PlanNode& PlanTemplateRoot(const std::string& rel, std::uint32_t refFile,
                             const std::string& refPath, PlanNode* parent, int depth);
  void PlanComponentJson(PlanNode& node, const json& j, std::uint32_t file, std::uint32_t scope,
                         const std::string& path);
  void ApplyOverrides(PlanNode& root, const json& overrides, std::uint32_t file,
                      std::uint32_t scope, const std::string& path);
  void AddValues(PlanComponent& c, const json& j, std::uint32_t file, std::uint32_t scope,
                 const std::string& path);
  /// Node settings shared by nodes and overrides; false when `key` is not one of them.
  bool ApplyProperty(PlanNode& n, const std::string& key, const json& v, std::uint32_t file,
                     const std::string& path) const;

  /// What a template path of the data gives, worked out once per path text: a plan names the
  /// same few templates many times.
  struct TemplatePath {
    std::string problem;  ///< DataPath::Check's answer; the rest is set only when it is ""
    std::string key;      ///< normalized data-relative path
    std::string file;     ///< the file under the data directory, as messages name it
  };
  const TemplatePath& ResolveTemplate(const std::string& rel);

  const TypeRegistry& types_;
  TemplateCache& templates_;
  std::string dataDir_;
  ScenePlan& plan_;
  std::vector<std::string> templateStack_;
  std::unordered_map<std::string, TemplatePath> templatePaths_;
};
