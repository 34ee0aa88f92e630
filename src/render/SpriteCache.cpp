#include "render/SpriteCache.h"

#include <filesystem>

#include "core/services/DebugLog.h"

bool SpriteCache::Load(const std::string& dataDir, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(dataDir) / kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;  // no pictures: plain quads
  return set_.Load(path.string(), error);
}

const Texture* SpriteCache::Get(const Sprite& sprite, DebugLog* log) {
  if (sprite.empty()) return nullptr;
  auto it = textures_.find(sprite);
  if (it != textures_.end()) return it->second.get();
  std::unique_ptr<Texture> texture;
  if (const SpriteDef* def = set_.Find(sprite)) {
    const std::vector<std::uint8_t> pixels = SpriteSet::Rasterize(*def, def->size);
    texture = std::make_unique<Texture>();
    texture->Upload(Texture::Format::Rgba8, def->size, def->size, pixels.data());
  } else if (log != nullptr) {
    log->Warning("the sprite set has no sprite '" + sprite + "'; drawn as a plain quad");
  }
  return textures_.emplace(sprite, std::move(texture)).first->second.get();
}
