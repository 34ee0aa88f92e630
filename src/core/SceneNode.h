#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"

class Scene;
class World;

/// Node of the scene graph: name, tag, physics layer, active flag, transform, children and
/// components. Owned by its parent node or, for roots, by its scene; everyone else holds
/// `Ref<SceneNode>`. Create with `Scene::CreateRoot`, `SceneNode::CreateChild` or `World::CreateNode`.
class SceneNode final : public Object {
 public:
  SceneNode(World& world, Scene& scene, std::string name);
  ~SceneNode() override;

  // Identity.
  /// Name, used by paths in scene data (`Find`) and in messages.
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  /// Tag, "Untagged" by default.
  const std::string& Tag() const { return tag_; }
  /// Sets the tag; an empty text means "Untagged".
  void SetTag(std::string t);
  /// True when the tag is exactly `t`.
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  /// Physics layer, 0..31.
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Activity.
  /// The node's own active flag (default true).
  bool ActiveSelf() const { return activeSelf_; }
  /// Active and every ancestor active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Changes the own flag; behaviours below that become inactive get OnDisable and lose their
  /// routines, those that become active get OnCreated (first time) and OnEnable.
  void SetActive(bool active);

  // Hierarchy.
  /// Parent node, or nullptr for a root of its scene.
  SceneNode* Parent() const { return parent_; }
  /// Moves under `parent` (nullptr: a root of the parent's scene, or of this node's scene).
  /// With `keepWorldPose` the world position, rotation and (approximately) scale stay. A node
  /// marked for destruction with its subtree stays marked when moved out of it and is freed at
  /// the end of the frame all the same.
  void SetParent(SceneNode* parent, bool keepWorldPose = true);
  /// Children in order; the node owns them.
  std::size_t ChildCount() const { return children_.size(); }
  SceneNode& Child(std::size_t i) const { return *children_.at(i); }
  const std::vector<std::unique_ptr<SceneNode>>& Children() const { return children_; }
  /// Position among its siblings (or among its scene's roots).
  std::size_t SiblingIndex() const;
  /// New child node at the local origin.
  SceneNode& CreateChild(std::string name);
  /// Descendant by relative path "A/B/C" of child names; nullptr when absent.
  SceneNode* Find(std::string_view path) const;
  /// True when `other` is this node or one of its ancestors.
  bool IsChildOf(const SceneNode& other) const;
  /// Scene this node belongs to.
  Scene& GetScene() const { return *scene_; }
  World& GetWorld() const { return *world_; }

  // Transform. Rotations are quaternions; Euler helpers use degrees (applied Z, X, then Y).
  // World values are cached: each is worked out through the parents on its first read after
  // this node or an ancestor moved, and served from the cache until the next move. Setting a
  // value the node already holds, bit for bit, is no move.
  /// Position, rotation and scale relative to the parent (world units).
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) { SetLocal(localPosition_, p); }
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) { SetLocal(localRotation_, glm::normalize(q)); }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) { SetLocal(localScale_, s); }
  /// Local rotation as Euler degrees, each 0..360.
  Vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& deg);
  /// World position, rotation and Euler degrees, computed through the parents.
  Vec3 Position() const;
  void SetPosition(const Vec3& p);
  Quat Rotation() const;
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const;
  void SetEulerAngles(const Vec3& deg);
  /// World scale, exact for unrotated chains.
  Vec3 LossyScale() const;
  /// `Position()`, `Rotation()` and `LossyScale()` in one walk up the parents (the same values).
  void WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const;
  /// Local and world transform matrices (column-major, GLM).
  Mat4 LocalMatrix() const;
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const;
  /// Local point to world, and back; direction from local to world.
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const;
  /// World directions of the local +Z, +X and +Y axes.
  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
  /// Moves on whenever the world transform changes after a world getter answered: a reader
  /// that keeps the number it saw next to a value it read can tell that the value still holds.
  std::uint32_t TransformVersion() const { return transformVersion_; }

  // Components.
  /// Adds a component of type T; it is created (OnCreated, OnEnable) at once when the node is
  /// active in the hierarchy, or when it first becomes so.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    Attach(std::move(c), true);
    return ref;
  }
  /// Adds an already-made component (scene loading); with `create` false the caller runs the
  /// created hooks later through World::CreatePending.
  Component& Attach(std::unique_ptr<Component> c, bool create);
  /// First component of type T on this node, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// Every component of type T on this node, in attach order.
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// First T on this node or below it (depth first), including inactive nodes when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Every T on this node and below it, depth first.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  /// First T on this node or an ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneNode* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  /// All components, in attach order; the node owns them.
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;
  friend class Scene;
  void UpdateActiveInHierarchy(bool parentActive);
  void SetSceneRecursive(Scene& s);
  std::unique_ptr<SceneNode> DetachFromOwner();
  void AdoptChild(std::unique_ptr<SceneNode> child, std::size_t index);
  // The cache. A node is watched once a world value of it has been read; a watched node's
  // ancestors are all watched, so a move stops going down at the first node nobody read.
  void TransformChanged();
  template <class V>
  void SetLocal(V& local, const V& value) {
    if (std::memcmp(&local, &value, sizeof value) == 0) return;
    local = value;
    TransformChanged();
  }
  void Watch() const;
  // Position and rotation with scale are walked apart: many readers want the position alone.
  void CachePosition() const;
  void CacheRotationScale() const;
  const Mat4& CachedLocalToWorld() const;
  const Mat4& CachedWorldToLocal() const;

  World* world_;
  Scene* scene_;
  SceneNode* parent_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  std::uint32_t tagNumber_ = 0;  // the world's number for tag_
  // Nodes here and below with a tag other than "Untagged": tag searches skip subtrees without.
  std::uint32_t taggedInSubtree_ = 0;
  void AddTaggedToChain(std::int64_t delta);
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  enum : std::uint8_t { kWatched = 1, kPosition = 2, kRotationScale = 4, kMatrix = 8, kInverse = 16 };
  mutable std::uint8_t cached_ = 0;  // which world values below are up to date
  std::uint32_t transformVersion_ = 0;
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 worldScale_{1.0f};
  mutable Mat4 localToWorld_{1.0f};
  mutable Mat4 worldToLocal_{1.0f};
  std::vector<std::unique_ptr<SceneNode>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};
