#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "core/ui/Sprite.h"
#include "render/Texture.h"

class DebugLog;

/// Textures of the UI's pictures, loaded from the data directory on first use and kept for the
/// renderer's life. A name with an extension is a path inside the data directory; a bare name
/// ("coin") means "sprites/<name>.png". A picture that cannot be read is reported once on the
/// debug log and drawn as a plain quad from then on.
class SpriteCache {
 public:
  explicit SpriteCache(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  /// The texture of `sprite`, or nullptr when it is empty or cannot be read.
  const Texture* Get(const Sprite& sprite, DebugLog* log);

  /// Path of `sprite`'s file.
  std::string PathOf(const Sprite& sprite) const;

 private:
  std::string dataDir_;
  std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;  // null: unreadable
};
