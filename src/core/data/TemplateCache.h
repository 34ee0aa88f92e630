#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

/// Parsed object template files, kept after their first use so that instantiating a template
/// again reads no file. Owned by SceneManager; entries live until `Clear`.
class TemplateCache {
 public:
  /// Parsed content of template `rel` (a checked data-relative path) under `dataDir`; reads it
  /// on first use. Throws DataError like `JsonFile::Read`; failures are not cached.
  std::shared_ptr<const nlohmann::json> Get(const std::string& dataDir, const std::string& rel);
  /// Number of cached files.
  std::size_t Size() const { return docs_.size(); }
  void Clear() { docs_.clear(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> docs_;
};
