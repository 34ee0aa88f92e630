/*
 * Splits the meshes under one scene node by a plane, in stages that pass data through `cuts_` and
 * `slots_`. The constructor reads the scene: it copies the meshes into cuts and records in slots
 * where the components using them sit, as a path of child indices plus an ordinal. `Run` then
 * works on the cuts alone, and `Apply` follows the paths again in the two part nodes to hand over
 * the halves. No pointer to a node or component is kept between the stages, so the same slot can
 * be looked up in either part.
 */
#include "core/slicing/ColliderCutter.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/SceneNode.h"
#include "core/physics/Collider.h"
#include "core/physics/ConvexHullPoints.h"
#include "core/physics/MeshCollider.h"
#include "core/render/Renderer.h"

namespace {
/// Index of a node among its parent's children that are not being destroyed (copies leave
/// those out, so the same path finds the matching node in a copy).
std::uint32_t LiveIndex(const SceneNode& node) {
  // Needs a node with a parent. With children A, B (being destroyed) and C, C gets index 1.
  const SceneNode* parent = node.Parent();
  std::uint32_t index = 0;
  for (const auto& c : parent->Children()) {
    if (c.get() == &node) break;
    if (!c->IsMarkedForDestruction()) ++index;
  }
  return index;
}

// Reverses `LiveIndex` step by step from `root`. An empty path gives `root` itself; null means the
// tree no longer has a child at some step.
const SceneNode* Follow(const SceneNode& root, const std::vector<std::uint32_t>& path) {
  const SceneNode* node = &root;
  for (std::uint32_t want : path) {
    const SceneNode* next = nullptr;
    std::uint32_t index = 0;
    for (const auto& c : node->Children()) {
      if (c->IsMarkedForDestruction()) continue;
      if (index++ == want) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

// Takes the result of `Follow` directly, so a lost node and a lost component both come out as
// null.
template <class T>
T* Nth(const SceneNode* node, std::uint32_t ordinal) {
  if (!node) return nullptr;
  const auto all = node->GetComponents<T>();
  return ordinal < all.size() ? all[ordinal] : nullptr;
}

// `T` must be the type later given to `Nth`, since the ordinal counts only components listed for
// that type.
template <class T>
std::uint32_t OrdinalOf(const T& component) {
  const auto all = component.Node().template GetComponents<T>();
  return static_cast<std::uint32_t>(std::find(all.begin(), all.end(), &component) - all.begin());
}
}  // namespace

ColliderCutter::ColliderCutter(const SceneNode& node, const Plane& plane, const std::vector<Collider*>& colliders)
    : worldPlane_(plane) {
  if (!plane.IsValid()) {
    problem_ = ToString(PlaneStatus(plane));
    return;
  }
  std::vector<Renderer*> renderers;
  node.GetComponentsInChildren<Renderer>(renderers);
  for (Renderer* r : renderers) {
    const std::shared_ptr<Mesh>& mesh = r->SharedMesh();
    if (!mesh) continue;
    AddSlot(node, r->Node(), Kind::Renderer, OrdinalOf<Renderer>(*r), mesh, r->MeshRevision(), r->Node().LocalToWorld(),
            &r->Node() == &node);
  }
  for (Collider* c : colliders) {
    auto* m = dynamic_cast<MeshCollider*>(c);
    const std::string what = (c->TypeName().empty() ? std::string("collider") : c->TypeName()) + " on \"" + c->Node().Name() + "\"";
    if (!m) {
      problem_ = "cannot cut the " + what + ": only mesh colliders are cut";
      return;
    }
    const std::shared_ptr<const Mesh> mesh = m->SharedMesh();
    if (!mesh) {
      problem_ = "cannot cut the " + what + ": it has no mesh";
      return;
    }
    // The collider's mesh is shifted by its center within the node, so the plane must be brought
    // through that shift too. With a zero center the matrix equals the node's own, and the
    // collider can share its renderer's cut.
    const Mat4 toWorld = m->Node().LocalToWorld() * glm::translate(Mat4(1.0f), m->Center());
    AddSlot(node, m->Node(), Kind::MeshCollider, OrdinalOf<MeshCollider>(*m), mesh, m->MeshRevision(), toWorld, false);
  }
  if (slots_.empty()) problem_ = "nothing to cut: no renderer or collider with a mesh";
}

ColliderCutter::ColliderCutter(ColliderCutter&&) noexcept = default;
ColliderCutter& ColliderCutter::operator=(ColliderCutter&&) noexcept = default;
ColliderCutter::~ColliderCutter() = default;

void ColliderCutter::AddSlot(const SceneNode& root, const SceneNode& at, Kind kind, std::uint32_t ordinal,
                             const std::shared_ptr<const Mesh>& mesh, std::uint64_t revision, const Mat4& toWorld,
                             bool primary) {
  Slot slot{{}, kind, ordinal, 0, revision, primary};
  // Climbs from the component's node to the root, so the indices come out deepest first and are
  // reversed for `Follow`. A component on the root gets an empty path.
  for (const SceneNode* n = &at; n != &root && n; n = n->Parent()) slot.path.push_back(LiveIndex(*n));
  std::reverse(slot.path.begin(), slot.path.end());
  const Plane local = worldPlane_.InSpace(toWorld);
  // A collider that follows its renderer's mesh at the same place shares that cut.
  auto same = std::find_if(cuts_.begin(), cuts_.end(), [&](const Cut& c) {
    // The comparison is exact: one mesh used at two places usually meets two different local
    // planes and gets two cuts.
    return c.key == mesh.get() && c.plane.normal == local.normal && c.plane.distance == local.distance;
  });
  if (same == cuts_.end()) {
    Cut cut;
    cut.key = mesh.get();
    cut.source = std::make_shared<const Mesh>(*mesh);  // the worker reads its own copy
    cut.plane = local;
    cuts_.push_back(std::move(cut));
    // `push_back` may move the cuts, so the iterator is taken afresh; slots store an index for the
    // same reason.
    same = cuts_.end() - 1;
  }
  slot.cut = static_cast<std::size_t>(same - cuts_.begin());
  if (kind == Kind::MeshCollider) same->needsHull = true;
  slots_.push_back(std::move(slot));
}

void ColliderCutter::Run() {
  for (Cut& cut : cuts_) {
    MeshCutResult r = MeshSlicer::Cut(*cut.source, cut.plane);
    cut.status = r.status;
    if (r.Sliced()) {
      cut.negative = std::make_shared<Mesh>(std::move(r.negative));
      cut.positive = std::make_shared<Mesh>(std::move(r.positive));
      if (cut.needsHull) {
        cut.negativeHull = std::make_shared<const std::vector<Vec3>>(ConvexHullPoints(cut.negative->positions));
        cut.positiveHull = std::make_shared<const std::vector<Vec3>>(ConvexHullPoints(cut.positive->positions));
      }
    } else if (r.status == CutStatus::Missed) {
      // Vertices within the slicer's tolerance may lie slightly across the plane, so the sum
      // decides: distances -2, -1 and 0.000001 still count as behind.
      double sum = 0.0;
      for (const Vec3& p : cut.source->positions) sum += cut.plane.SignedDistance(p);
      cut.wholeBehind = sum < 0.0;
    }
    // Frees the copy as soon as it is cut, so `Run` works only once per cutter.
    cut.source.reset();
  }
  status_ = CutStatus::Missed;
  bool anyPrimary = false;
  for (const Slot& s : slots_) anyPrimary = anyPrimary || s.primary;
  for (const Slot& s : slots_) {
    const CutStatus st = cuts_[s.cut].status;
    // One refused mesh refuses the whole body, even if an earlier slot was sliced.
    if (st != CutStatus::Sliced && st != CutStatus::Missed) {
      status_ = st;
      return;
    }
    // If the body node has its own renderer, only that one decides: a sliced child beside a missed
    // body still gives Missed.
    if (st == CutStatus::Sliced && (s.primary || !anyPrimary)) status_ = CutStatus::Sliced;
  }
}

void ColliderCutter::RunGuarded() noexcept {
  try {
    Run();
    return;
  } catch (const std::exception& e) {
    problem_ = e.what();
  } catch (...) {
    problem_ = "unknown error";
  }
  status_ = CutStatus::Faulted;
  // Cuts finished before the error keep their own Sliced status but lose their meshes, so `Apply`
  // must not follow a fault.
  for (Cut& cut : cuts_) cut.negative.reset(), cut.positive.reset(), cut.negativeHull.reset(), cut.positiveHull.reset();
}

// Checks the recorded slots only; a renderer added since then does not change the answer.
bool ColliderCutter::IsCurrent(const SceneNode& node) const {
  for (const Slot& s : slots_) {
    const SceneNode* at = Follow(node, s.path);
    if (s.kind == Kind::Renderer) {
      const Renderer* r = Nth<Renderer>(at, s.ordinal);
      if (!r || r->MeshRevision() != s.revision) return false;
    } else {
      const MeshCollider* m = Nth<MeshCollider>(at, s.ordinal);
      if (!m || m->MeshRevision() != s.revision) return false;
    }
  }
  return true;
}

void ColliderCutter::Apply(SceneNode& neg, SceneNode& pos) const {
  for (const Slot& s : slots_) {
    const Cut& cut = cuts_[s.cut];
    for (int part = 0; part < 2; ++part) {
      const SceneNode* at = Follow(part == 0 ? neg : pos, s.path);
      Behaviour* component = nullptr;
      if (s.kind == Kind::Renderer) component = Nth<Renderer>(at, s.ordinal);
      else component = Nth<MeshCollider>(at, s.ordinal);
      if (!component) continue;
      if (cut.status == CutStatus::Sliced) {
        const std::shared_ptr<Mesh>& mesh = part == 0 ? cut.negative : cut.positive;
        if (s.kind == Kind::Renderer) static_cast<Renderer*>(component)->SetMesh(mesh);
        else static_cast<MeshCollider*>(component)->SetMesh(mesh, part == 0 ? cut.negativeHull : cut.positiveHull);
      } else if (cut.wholeBehind != (part == 0)) {
        // For a mesh behind the plane, part 0 compares true with true and stays enabled, while
        // part 1 compares true with false and is disabled. Renderers are treated the same way as
        // colliders.
        component->SetEnabled(false);  // it lies wholly in the other part
      }
    }
  }
}
