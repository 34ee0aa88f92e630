#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <unordered_map>

/// Narrow phase that skips pairs of non-dynamic colliders whose placement relative to each
/// other has not changed since their contacts were last computed (a roller and the items it
/// carries, items lying side by side): their manifold still holds. Pairs whose objects both
/// sleep are passed over without a visit: their contacts stand as well.
struct CachingDispatcher : btCollisionDispatcher {
  explicit CachingDispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {
    setNearCallback(&CachingDispatcher::Near);
  }
  /// A pair's placement when its contacts were last computed, with the generations of both
  /// engine objects then (a rebuild invalidates it) and the step that last confirmed it: the
  /// record holds only while every step confirms it.
  struct Cached {
    btTransform relative;
    std::uint32_t genA = 0, genB = 0;
    std::uint64_t step = 0;
  };
  /// Records of solid pairs; a trigger pair keeps its record in its own OverlapAlgorithm.
  std::unordered_map<std::uint64_t, Cached> cache;
  std::uint64_t step = 0;

  /// Walks the broadphase pairs in the engine's own order, as its default walk would.
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  void Prune() {
    if (!cache.empty()) std::erase_if(cache, [&](const auto& kv) { return kv.second.step != step; });
  }
};
