#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/ui/Sprite.h"
#include "core/ui/SpriteSet.h"
#include "render/Texture.h"

class DebugLog;

/// Textures of the UI's pictures: the game's sprite set (`<data>/sprites.json`), each sprite
/// rasterised on first use and kept for the renderer's life. A name the set does not have is
/// reported once on the debug log and drawn as a plain quad.
class SpriteCache {
 public:
  /// File name of the sprite set inside the data directory.
  static constexpr const char* kFileName = "sprites.json";

  SpriteCache() = default;
  ~SpriteCache();
  SpriteCache(SpriteCache&& other) noexcept;
  SpriteCache& operator=(SpriteCache&&) = delete;
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  /// Reads the sprite set of `dataDir` when it has one and starts rasterising every sprite on
  /// worker threads (the first frame shows most of them). False with `error` set to one line
  /// (`file: json-path: message`) when the file is broken.
  bool Load(const std::string& dataDir, std::string& error);

  /// The texture of `sprite` (rows bottom to top), or nullptr when it is empty or unknown.
  const Texture* Get(const Sprite& sprite, DebugLog* log);
  /// The description of `sprite`, or nullptr.
  const SpriteDef* Find(const Sprite& sprite) const { return set_.Find(sprite); }

 private:
  void Join();

  SpriteSet set_;
  std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;  // null: unknown name
  // Pixels made by the workers, by sprite name; complete once the workers are joined.
  std::unordered_map<std::string, std::vector<std::uint8_t>> rasters_;
  std::vector<std::thread> workers_;
};
