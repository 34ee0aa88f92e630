#pragma once
#include <string>
#include <string_view>

/// Rules for file paths written in data files (scene lists, templates): they are relative to
/// the data directory and may not leave it, so outside input cannot pick arbitrary files.
class DataPath {
 public:
  /// "" when `rel` is a usable data-relative path, else why not (empty, absolute, or a ".."
  /// that leaves the data directory).
  static std::string Check(std::string_view rel);
  /// Canonical spelling of a checked path ("a/./b/../c.json" → "a/c.json"), for cache keys.
  static std::string Normalize(std::string_view rel);
  /// `dataDir`/`rel` in generic form: the path to open and to show in messages.
  static std::string Join(const std::string& dataDir, std::string_view rel);
  /// "" when `rel` passes `Check` and names a regular file under `dataDir`, else why not.
  static std::string CheckFile(const std::string& dataDir, std::string_view rel);
};
