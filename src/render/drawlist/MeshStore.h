#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/drawlist/DrawList.h"

class Renderer;

/// The GPU-ready copies of renderers' meshes, made without the GPU. Renderers whose meshes are
/// equal share one copy; a deforming skinned mesh has its own, filled again whenever its
/// weights move. A copy lives while some renderer holds it.
class MeshStore {
 public:
  /// Makes `held` the copy of `renderer`'s mesh as it is now: an equal pooled copy, or a new
  /// one. A copy made or filled again is added to `uploads`.
  void Refresh(const Renderer& renderer, std::shared_ptr<MeshContent>& held, std::vector<const MeshContent*>& uploads);
  /// Adds the ids of copies nobody holds any more to `released` and forgets them. Looks only
  /// when a copy was replaced since the last sweep or `holdersDropped` says renderers went.
  void Sweep(bool holdersDropped, std::vector<MeshId>& released);

  /// Copies made or filled again so far.
  std::uint64_t Uploads() const { return uploads_; }

 private:
  std::shared_ptr<MeshContent> Pooled(MeshContent&& content);

  // Pooled copies by a hash of their content (equal hashes are compared in full).
  std::unordered_multimap<std::uint64_t, std::weak_ptr<MeshContent>> pool_;
  std::unordered_map<MeshId, std::weak_ptr<MeshContent>> live_;
  MeshId nextId_ = 1;
  std::uint64_t uploads_ = 0;
  bool replaced_ = false;
};
