#pragma once
#include <string>

/// An object template file named in scene data (`{"template": "templates/coin.json"}`), as a
/// path relative to the data directory; empty when unset. Instantiate it with
/// `SceneManager::Instantiate`. A plain value: copy it freely.
struct TemplateRef {
  std::string path;

  /// True when no template is named.
  bool Empty() const { return path.empty(); }
  friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};
