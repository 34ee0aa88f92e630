#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <unordered_map>

/// Narrow phase that skips pairs of non-dynamic colliders whose placement relative to each
/// other has not changed since their contacts were last computed (a roller and the items it
/// carries, items lying side by side): their manifold still holds.
struct CachingDispatcher : btCollisionDispatcher {
  explicit CachingDispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {
    setNearCallback(&CachingDispatcher::Near);
  }
  struct Cached {
    btTransform relative;
    std::uint32_t genA = 0, genB = 0;
    std::uint64_t step = 0;
  };
  std::unordered_map<std::uint64_t, Cached> cache;
  std::uint64_t step = 0;

  static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  void Prune() {
    std::erase_if(cache, [&](const auto& kv) { return kv.second.step != step; });
  }
};
