#pragma once
#include <string>

/// Finds the data directory (the one holding scenes.json) when --data is not given.
class DataLocation {
 public:
  /// Name of the packaged scene list inside the data directory.
  static constexpr const char* kSceneList = "scenes.json";

  /// `overrideDir` when not empty. Otherwise the first of `./data`, then `data` next to the
  /// executable or up to three directories above it (a build tree), that holds scenes.json;
  /// `./data` when none does (loading then reports the missing file).
  static std::string Resolve(const std::string& overrideDir);
};
