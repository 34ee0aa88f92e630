/*
 * Clones a scene subtree depth first: a node's settings and components go across before its
 * children are created and filled the same way. Components that implement `CopyableComponent` copy
 * themselves; `PartCopies` rebuilds the rest where it can.
 */
#include "core/slicing/NodeCopier.h"

#include "core/Behaviour.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/slicing/PartCopies.h"

namespace {
void CopyContents(const SceneNode& from, SceneNode& to) {
  to.SetTag(from.Tag());
  to.SetLayer(from.Layer());
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  for (const auto& c : from.Components()) {
    if (c->IsMarkedForDestruction()) continue;
    std::unique_ptr<Component> copy;
    // Asked first, so a copyable component derived from an engine one keeps its own state.
    if (const auto* copyable = dynamic_cast<const CopyableComponent*>(c.get())) copy = copyable->CopyComponent();
    else copy = PartCopies::CopyEngineComponent(*c);
    // Null means this kind cannot be copied; it is dropped without an error.
    if (!copy) continue;
    copy->SetTypeName(c->TypeName());
    Component& attached = to.Attach(std::move(copy), true);
    auto* b = dynamic_cast<Behaviour*>(&attached);
    const auto* sourceBehaviour = dynamic_cast<const Behaviour*>(c.get());
    if (b && sourceBehaviour) b->SetEnabled(sourceBehaviour->Enabled());
  }
  for (const auto& child : from.Children()) {
    if (child->IsMarkedForDestruction()) continue;
    SceneNode& c = to.CreateChild(child->Name());
    c.SetActive(child->ActiveSelf());
    CopyContents(*child, c);
  }
}
}  // namespace

SceneNode& NodeCopier::CopyInactive(const SceneNode& source, SceneNode* parent) {
  SceneNode& copy = parent ? parent->CreateChild(source.Name()) : source.GetScene().CreateRoot(source.Name());
  // Must come before `CopyContents`, so that components are attached under an inactive root.
  copy.SetActive(false);
  CopyContents(source, copy);
  return copy;
}
