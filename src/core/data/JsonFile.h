#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

/// Reading one JSON data file whole.
class JsonFile {
 public:
  /// Parsed content of the file at `path` (as given to the OS; also the name used in messages).
  /// Throws DataError: kind MissingFile when it cannot be read, or a syntax error with its line
  /// and column.
  static std::shared_ptr<const nlohmann::json> Read(const std::string& path);
  /// Parses `text` read from `path`; throws DataError with line and column on a syntax error.
  static std::shared_ptr<const nlohmann::json> Parse(const std::string& path, const std::string& text);
};
