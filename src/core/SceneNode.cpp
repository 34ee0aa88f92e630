/*
 * Keeps a tree of owned nodes consistent while nodes are created, moved, tagged, switched on and
 * off and freed. Moving a node takes it out of its owner's list, puts it into another and then
 * brings tag counts, scene pointers, cached world values and activity into line, with activity
 * last because it can run hooks. World transforms are worked out lazily by walking up the parents,
 * and a local change clears them downwards. Tag changes, component creation and frees are reported
 * to the world.
 */
#include "core/SceneNode.h"

#include <algorithm>
#include <cassert>

#include "core/Behaviour.h"
#include "core/Scene.h"
#include "core/World.h"

// Doesn't link the node anywhere: the caller puts it into a child or root list and sets its
// parent. The count raised here is balanced by ObjectFreed in the destructor.
SceneNode::SceneNode(World& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene), name_(std::move(name)) {
  world_->ObjectCreated();
}

SceneNode::~SceneNode() {
  // Free components and children inside the body so they can still reach this node's world.
  while (!components_.empty()) components_.pop_back();
  while (!children_.empty()) children_.pop_back();
  world_->ObjectFreed();
}

void SceneNode::SetTag(std::string t) {
  const bool wasTagged = tagNumber_ != 0;
  const std::uint32_t oldNumber = tagNumber_;
  tag_ = t.empty() ? "Untagged" : std::move(t);
  tagNumber_ = world_->TagNumber(tag_);
  // The chain counts tagged nodes, not tags, so going from one tag to another leaves the counts
  // alone; only gaining or losing a tag moves them by one.
  if (wasTagged != (tagNumber_ != 0)) AddTaggedToChain(wasTagged ? -1 : 1);
  if (oldNumber != tagNumber_) {
    world_->TagListChanged(oldNumber);
    world_->TagListChanged(tagNumber_);
  }
}

// Adds to this node and each ancestor. The delta is signed because a leaving subtree takes its
// whole count away: a parent at 5 losing a subtree of 3 ends at 2.
void SceneNode::AddTaggedToChain(std::int64_t delta) {
  for (SceneNode* n = this; n; n = n->parent_)
    n->taggedInSubtree_ = static_cast<std::uint32_t>(n->taggedInSubtree_ + delta);
}

void SceneNode::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneNode::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // An unchanged result ends the walk, since nothing below can change either. A child whose own
  // flag is off stays inactive when its parent is switched on, so its subtree is not visited.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  world_->TagListChanged(tagNumber_);
  // Hooks may add, move or destroy components and children: walk a snapshot of what is here
  // now, skipping what has left meanwhile (it was brought up to date where it went) and reading
  // this node's state afresh (a hook may have switched it back).
  std::vector<Ref<Component>> components;
  components.reserve(components_.size());
  for (auto& c : components_) components.emplace_back(c.get());
  std::vector<Ref<SceneNode>> children;
  children.reserve(children_.size());
  for (auto& ch : children_) children.emplace_back(ch.get());
  for (auto& r : components)
    if (Component* c = r.Get(); c && c->node_ == this) c->RefreshActivity();
  for (auto& r : children)
    if (SceneNode* ch = r.Get(); ch && ch->parent_ == this) ch->UpdateActiveInHierarchy(activeInHierarchy_);
}

std::size_t SceneNode::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

SceneNode& SceneNode::CreateChild(std::string name) {
  auto child = std::make_unique<SceneNode>(*world_, *scene_, std::move(name));
  child->parent_ = this;
  // Copied directly rather than through UpdateActiveInHierarchy: a new node has no components or
  // children to notify.
  child->activeInHierarchy_ = activeInHierarchy_;
  children_.push_back(std::move(child));
  return *children_.back();
}

// An empty path gives this node itself. At each level the first child with the name wins and there
// is no going back: with two children "A", where only the second holds "B", "A/B" gives nullptr. A
// trailing slash is ignored, so "A/" finds "A".
SceneNode* SceneNode::Find(std::string_view path) const {
  const SceneNode* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneNode* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneNode*>(cur);
}

bool SceneNode::IsChildOf(const SceneNode& other) const {
  for (const SceneNode* n = this; n; n = n->parent_)
    if (n == &other) return true;
  return false;
}

// Hands ownership to the caller; dropping the result frees the node. scene_ still names the old
// scene until the caller sets it again.
std::unique_ptr<SceneNode> SceneNode::DetachFromOwner() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  // Searched from the back: teardown frees the last node first, which makes this O(1) there.
  auto rit = std::find_if(list.rbegin(), list.rend(), [this](auto& p) { return p.get() == this; });
  assert(rit != list.rend());
  // A reverse iterator's base points one past its element, so step once more before taking it to
  // land on the node itself.
  auto it = std::next(rit).base();
  std::unique_ptr<SceneNode> self = std::move(*it);
  list.erase(it);
  // Needs parent_ still set, so it comes before the link is cleared. The node keeps its own count,
  // which AdoptChild later adds to the new chain.
  if (parent_ && taggedInSubtree_ > 0) parent_->AddTaggedToChain(-static_cast<std::int64_t>(taggedInSubtree_));
  if (taggedInSubtree_ > 0) world_->TaggedSubtreeChanged(*this);
  parent_ = nullptr;
  // Also drops the watched flags of the subtree; otherwise a watched node could land under an
  // unwatched parent and miss that parent's moves.
  TransformChanged();
  return self;
}

void SceneNode::SetSceneRecursive(Scene& s) {
  scene_ = &s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

void SceneNode::AdoptChild(std::unique_ptr<SceneNode> child, std::size_t index) {
  child->parent_ = this;
  if (child->taggedInSubtree_ > 0) {
    AddTaggedToChain(child->taggedInSubtree_);
    world_->TaggedSubtreeChanged(*child);
  }
  child->TransformChanged();
  child->SetSceneRecursive(*scene_);
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void SceneNode::SetParent(SceneNode* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // Read before detaching, while the old parents still determine the world pose.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  Scene& targetScene = parent ? parent->GetScene() : *scene_;
  std::unique_ptr<SceneNode> self = DetachFromOwner();
  if (parent) {
    parent->AdoptChild(std::move(self), parent->children_.size());
  } else {
    SetSceneRecursive(targetScene);
    targetScene.roots_.push_back(std::move(self));
  }
  if (keepWorldPose) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // The new parents' scale is divided out per axis: world scale 6 under a parent scale of 2
    // gives local 3. On an axis where the parent scale is zero, the world value is kept as the
    // local one.
    const Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3(1.0f);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
    SetLocalScale(Vec3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)));
  }
  // Leaving a subtree that is being destroyed this frame does not save the node: it was marked
  // with it (so every Ref already reads it as not live) and it goes at the end of the frame.
  if (IsMarkedForDestruction() && !(parent_ && parent_->IsMarkedForDestruction()))
    world_->QueueMarkedNode(*this);
  // Runs last because hooks may fire here, and they should see the node fully in its new place.
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

Vec3 SceneNode::LocalEulerAngles() const { return math::ToEulerDegrees(localRotation_); }
void SceneNode::SetLocalEulerAngles(const Vec3& deg) { SetLocal(localRotation_, math::FromEulerDegrees(deg)); }

void SceneNode::TransformChanged() {
  if (!(cached_ & kWatched)) return;  // nobody read it (nor below it) since the last change
  cached_ = 0;
  ++transformVersion_;
  for (auto& c : children_) c->TransformChanged();
}

// Works from the top down, so ancestors are watched before this node. It assigns cached_ rather
// than adding to it, so callers call it before setting their own bit.
void SceneNode::Watch() const {
  if (cached_ & kWatched) return;
  if (parent_) parent_->Watch();
  cached_ = kWatched;
}

// Each value takes the parents in the same order, with the same operations, as it did before
// there was a cache, so cached and uncached runs agree to the bit.
void SceneNode::CachePosition() const {
  // The node's own rotation and scale don't affect its position, so the walk starts at the parent.
  // Local (1,0,0) under an unrotated root at (10,0,0) with scale 2 gives (12,0,0).
  Watch();
  Vec3 p = localPosition_;
  for (const SceneNode* n = parent_; n; n = n->parent_)
    p = n->localPosition_ + n->localRotation_ * (n->localScale_ * p);
  worldPosition_ = p;
  cached_ |= kPosition;
}

void SceneNode::CacheRotationScale() const {
  Watch();
  Quat q = localRotation_;
  Vec3 s = localScale_;
  for (const SceneNode* n = parent_; n; n = n->parent_) {
    q = n->localRotation_ * q;
    // Scales are multiplied per axis without regard to the rotations between them, which is why
    // the result is exact only for unrotated chains.
    s *= n->localScale_;
  }
  worldRotation_ = glm::normalize(q);
  worldScale_ = s;
  cached_ |= kRotationScale;
}

// The reference points into the cache, so a later recalculation overwrites what it refers to; the
// public getters return copies.
const Mat4& SceneNode::CachedLocalToWorld() const {
  if (cached_ & kMatrix) return localToWorld_;
  Watch();
  Mat4 m = LocalMatrix();
  for (const SceneNode* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  localToWorld_ = m;
  cached_ |= kMatrix;
  return localToWorld_;
}

const Mat4& SceneNode::CachedWorldToLocal() const {
  if (cached_ & kInverse) return worldToLocal_;
  worldToLocal_ = glm::inverse(CachedLocalToWorld());
  cached_ |= kInverse;
  return worldToLocal_;
}

Mat4 SceneNode::LocalMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  m = glm::scale(m, localScale_);
  return m;
}

Mat4 SceneNode::LocalToWorld() const { return CachedLocalToWorld(); }
Mat4 SceneNode::WorldToLocal() const { return CachedWorldToLocal(); }

Vec3 SceneNode::Position() const {
  if (!(cached_ & kPosition)) CachePosition();
  return worldPosition_;
}

void SceneNode::SetPosition(const Vec3& p) {
  // Goes through the parent's inverse, not this node's, because a local position is expressed in
  // the parent's space. A root's local and world positions are the same.
  SetLocal(localPosition_, parent_ ? Vec3(parent_->CachedWorldToLocal() * Vec4(p, 1.0f)) : p);
}

Quat SceneNode::Rotation() const {
  if (!(cached_ & kRotationScale)) CacheRotationScale();
  return worldRotation_;
}

void SceneNode::SetRotation(const Quat& q) {
  if (!parent_) {
    SetLocalRotation(q);
    return;
  }
  // Takes the parent's rotation off the left: for a parent turned 30 degrees about Y and a wanted
  // 90, the local turn is 60.
  SetLocalRotation(glm::inverse(parent_->Rotation()) * q);
}

Vec3 SceneNode::EulerAngles() const { return math::ToEulerDegrees(Rotation()); }
void SceneNode::SetEulerAngles(const Vec3& deg) { SetRotation(math::FromEulerDegrees(deg)); }

Vec3 SceneNode::LossyScale() const {
  if (!(cached_ & kRotationScale)) CacheRotationScale();
  return worldScale_;
}

void SceneNode::WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const {
  if (!(cached_ & kPosition)) CachePosition();
  if (!(cached_ & kRotationScale)) CacheRotationScale();
  position = worldPosition_;
  rotation = worldRotation_;
  scale = worldScale_;
}

// The point goes up the chain one local transform at a time (scale, rotate, translate): the
// same as the world matrix, without building one per ancestor.
Vec3 SceneNode::TransformPoint(const Vec3& p) const {
  Vec3 out = p;
  for (const SceneNode* n = this; n; n = n->parent_)
    out = n->localPosition_ + n->localRotation_ * (n->localScale_ * out);
  return out;
}
Vec3 SceneNode::InverseTransformPoint(const Vec3& p) const {
  return Vec3(CachedWorldToLocal() * Vec4(p, 1.0f));
}
// Applies rotation only: position and scale play no part, so the length of `d` is kept.
Vec3 SceneNode::TransformDirection(const Vec3& d) const { return Rotation() * d; }
Vec3 SceneNode::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 SceneNode::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 SceneNode::Up() const { return Rotation() * Vec3(0, 1, 0); }

Component& SceneNode::Attach(std::unique_ptr<Component> c, bool create) {
  c->node_ = this;
  world_->ObjectCreated();
  Component& ref = *c;
  // The node owns the component before its creation starts, so hooks run from there can already
  // find it with GetComponent. The reference stays good as the list grows, because only the owning
  // pointers move.
  components_.push_back(std::move(c));
  if (create) {
    world_->CreateComponent(ref);
  } else {
    ref.awaitingCreate_ = true;
    world_->QueueCreate(ref);
  }
  return ref;
}
