/*
 * Checks and spells data-relative paths by their text alone; only CheckFile asks the file system.
 * Normalize and Join do not validate, so Check must have accepted the path first.
 */
#include "core/data/DataPath.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string DataPath::Check(std::string_view rel) {
  if (rel.empty()) return "empty file path";
  if (rel.find('\0') != std::string_view::npos) return "file path contains a NUL character";
  const fs::path p{std::string(rel)};
  // On Windows "/x" and "C:x" are not absolute, hence the two extra tests.
  if (p.is_absolute() || p.has_root_directory() || p.has_root_name())
    return "absolute path \"" + std::string(rel) + "\" not allowed: paths are relative to the data directory";
  const fs::path norm = p.lexically_normal();
  if (norm.empty() || norm == ".") return "file path \"" + std::string(rel) + "\" names no file";
  // Normalizing leaves an unmatched ".." at the front: "a/../b" becomes "b" and passes,
  // "a/../../b" becomes "../b" and is refused.
  if (*norm.begin() == "..")
    return "path \"" + std::string(rel) + "\" leaves the data directory";
  return {};
}

std::string DataPath::Normalize(std::string_view rel) {
  return fs::path(std::string(rel)).lexically_normal().generic_string();
}

std::string DataPath::Join(const std::string& dataDir, std::string_view rel) {
  if (dataDir.empty()) return Normalize(rel);
  return (fs::path(dataDir) / Normalize(rel)).generic_string();
}

std::string DataPath::CheckFile(const std::string& dataDir, std::string_view rel) {
  std::string problem = Check(rel);
  if (!problem.empty()) return problem;
  const std::string full = Join(dataDir, rel);
  std::error_code ec;
  // With the error code, a failed query returns false instead of throwing.
  if (!fs::is_regular_file(full, ec)) return "cannot open " + full;
  return {};
}
