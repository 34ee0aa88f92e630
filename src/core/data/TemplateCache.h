#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

/// Parsed object template files, kept after their first use so that instantiating a template
/// again reads no file. Owned by SceneManager; entries live until `Clear`.
class TemplateCache {
 public:
  /// Parsed content of the template file `file` (`DataPath::Join(dataDir, rel)` of a checked
  /// data-relative path); reads it on first use. Throws DataError like `JsonFile::Read`;
  /// failures are not cached.
  std::shared_ptr<const nlohmann::json> Get(const std::string& file);
  /// Number of cached files.
  std::size_t Size() const { return docs_.size(); }
  void Clear() { docs_.clear(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> docs_;
};
