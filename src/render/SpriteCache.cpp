/*
 * Reads the sprite set, rasterises it on up to four threads and makes textures on demand. Load
 * creates all raster entries before starting the workers, which then fill them through pointers.
 * Get joins the workers before it touches the rasters and uploads on the calling thread.
 */
#include "render/SpriteCache.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "core/services/DebugLog.h"

bool SpriteCache::Load(const std::string& dataDir, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(dataDir) / kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;  // no pictures: plain quads
  if (!set_.Load(path.string(), error)) return false;
#ifdef ROLLRUN_SINGLE_THREADED
  return true;  // no threads in this build: each sprite is rasterised on first use
#endif
  // Rasterising is pure CPU work on plain data: each worker takes the next sprite.
  std::vector<std::pair<const SpriteDef*, std::vector<std::uint8_t>*>> jobs;
  // References to unordered_map elements survive rehashing, so these pointers stay valid as more
  // entries are added.
  for (const auto& [name, def] : set_.All()) jobs.emplace_back(&def, &rasters_[name]);
  // The workers share ownership of the counter and the jobs, which therefore outlive this call.
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  auto shared = std::make_shared<decltype(jobs)>(std::move(jobs));
  // hardware_concurrency may return 0, which becomes 1; 16 becomes 4.
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned i = 0; i < count; ++i)
    workers_.emplace_back([next, shared] {
      // The atomic increment gives each index to one worker; with 3 jobs, a worker that draws 3
      // stops.
      for (std::size_t j = (*next)++; j < shared->size(); j = (*next)++)
        *(*shared)[j].second = SpriteSet::Rasterize(*(*shared)[j].first, (*shared)[j].first->size);
    });
  return true;
}

SpriteCache::~SpriteCache() { Join(); }

SpriteCache::SpriteCache(SpriteCache&& other) noexcept {
  // The workers read the other cache's sprites and write its rasters: let them finish first.
  other.Join();
  set_ = std::move(other.set_);
  textures_ = std::move(other.textures_);
  rasters_ = std::move(other.rasters_);
}

void SpriteCache::Join() {
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

const Texture* SpriteCache::Get(const Sprite& sprite, DebugLog* log) {
  if (sprite.empty()) return nullptr;
  auto it = textures_.find(sprite);
  // Unknown names are stored as null, so they return here without a second warning.
  if (it != textures_.end()) return it->second.get();
  std::unique_ptr<Texture> texture;
  if (const SpriteDef* def = set_.Find(sprite)) {
    // Waits for all workers, not just the one making this sprite.
    Join();
    auto made = rasters_.find(sprite);
    const std::vector<std::uint8_t> pixels =
        made != rasters_.end() && !made->second.empty() ? std::move(made->second) : SpriteSet::Rasterize(*def, def->size);
    if (made != rasters_.end()) rasters_.erase(made);
    texture = std::make_unique<Texture>();
    texture->Upload(Texture::Format::Rgba8, def->size, def->size, pixels.data());
  } else if (log != nullptr) {
    log->Warning("the sprite set has no sprite '" + sprite + "'; drawn as a plain quad");
  }
  return textures_.emplace(sprite, std::move(texture)).first->second.get();
}
