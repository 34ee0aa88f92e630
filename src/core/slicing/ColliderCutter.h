#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry/Mesh.h"
#include "core/slicing/MeshSlicer.h"
#include "core/slicing/Plane.h"

class Collider;
class SceneNode;

/// The meshes one cut splits: every renderer with a mesh in the body node's subtree and every
/// given collider, each with the cutting plane in its own space. Made on the main thread
/// (it copies the meshes), run on a worker (`Run` touches no scene object), applied on the
/// main thread to the two part nodes (`Apply`). Mesh colliders are cut with the meshes; a
/// collider of another shape cannot be cut, and a cutter holding one refuses to run.
class ColliderCutter {
 public:
  /// `colliders` belong to `node` or its descendants. `plane` is in world space.
  ColliderCutter(const SceneNode& node, const Plane& plane, const std::vector<Collider*>& colliders);
  ColliderCutter(ColliderCutter&&) noexcept;
  ColliderCutter& operator=(ColliderCutter&&) noexcept;
  ~ColliderCutter();

  /// False when some collider cannot be cut or the body has nothing to cut; `Problem` says why.
  bool CanCut() const { return problem_.empty(); }
  const std::string& Problem() const { return problem_; }

  /// Worker thread: cuts every distinct mesh once, and makes the hull points of the parts
  /// that mesh colliders take (so the physics step on the main thread need not).
  void Run();
  /// `Run`, and an error thrown meanwhile (out of memory, say) ends the cut as Faulted with
  /// the error's text in `Problem` instead of ending the thread.
  void RunGuarded() noexcept;
  /// After `Run`: Sliced when the body's meshes were cut in two, the refusal when one of them
  /// is bad input, Missed when the plane misses the body.
  CutStatus Status() const { return status_; }
  /// True while the body's renderers and colliders still hold the meshes this cutter copied.
  bool IsCurrent(const SceneNode& node) const;
  /// Main thread, after a Sliced `Run`: `neg` (the node that was cut) takes the parts behind
  /// the plane and `pos` (its copy, same structure) the parts in front. A collider that the
  /// plane misses stays whole in its own part and is disabled in the other one.
  void Apply(SceneNode& neg, SceneNode& pos) const;
  /// Number of distinct meshes cut (renderers and colliders sharing one mesh share its cut).
  std::size_t MeshCount() const { return cuts_.size(); }

 private:
  enum class Kind { Renderer, MeshCollider };
  struct Slot {
    std::vector<std::uint32_t> path;  // child indices from the body node
    Kind kind;
    std::uint32_t ordinal;  // index among the node's components of this kind
    std::size_t cut;
    std::uint64_t revision;
    bool primary;  // a renderer on the body node itself
  };
  struct Cut {
    const Mesh* key = nullptr;  // the mesh the copy came from, to share cuts
    std::shared_ptr<const Mesh> source;
    Plane plane;
    CutStatus status = CutStatus::Missed;
    std::shared_ptr<Mesh> negative, positive;
    bool needsHull = false;  // a mesh collider takes it: its parts' hull points are made too
    std::shared_ptr<const std::vector<Vec3>> negativeHull, positiveHull;
    bool wholeBehind = false;  // for a missed cut: the mesh lies behind the plane
  };
  void AddSlot(const SceneNode& root, const SceneNode& at, Kind kind, std::uint32_t ordinal,
               const std::shared_ptr<const Mesh>& mesh, std::uint64_t revision, const Mat4& toWorld, bool primary);

  Plane worldPlane_;
  std::vector<Slot> slots_;
  std::vector<Cut> cuts_;
  std::string problem_;
  CutStatus status_ = CutStatus::Missed;
};
