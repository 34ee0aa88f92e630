#include "render/SpriteCache.h"

#include <stb_image.h>

#include "core/services/DebugLog.h"

std::string SpriteCache::PathOf(const Sprite& sprite) const {
  const auto slash = sprite.find_last_of('/');
  const auto dot = sprite.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string relative = hasExtension ? sprite : "sprites/" + sprite + ".png";
  return dataDir_.empty() ? relative : dataDir_ + "/" + relative;
}

const Texture* SpriteCache::Get(const Sprite& sprite, DebugLog* log) {
  if (sprite.empty()) return nullptr;
  auto it = textures_.find(sprite);
  if (it != textures_.end()) return it->second.get();
  const std::string path = PathOf(sprite);
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  std::unique_ptr<Texture> texture;
  if (pixels != nullptr) {
    texture = std::make_unique<Texture>();
    texture->Upload(Texture::Format::Rgba8, w, h, pixels);
    stbi_image_free(pixels);
  } else if (log != nullptr) {
    log->Warning(path + ": cannot read the sprite '" + sprite + "' (" + stbi_failure_reason() + "); drawn as a plain quad");
  }
  return textures_.emplace(sprite, std::move(texture)).first->second.get();
}
