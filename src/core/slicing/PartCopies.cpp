/*
 * Rebuilds an engine component by finding its concrete type through a chain of casts, making a
 * default one and carrying the settings over through getters and setters. The helpers handle what
 * renderers or colliders have in common, and each branch adds what is particular to its type. The
 * result is unattached and owned by the caller.
 */
#include "core/slicing/PartCopies.h"

#include "core/physics/BoxCollider.h"
#include "core/physics/CapsuleCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"

namespace {
void CopyRenderer(const Renderer& from, Renderer& to) {
  to.SetMesh(from.SharedMesh());
  to.SetColor(from.GetColor());
  to.SetPattern(from.Pattern());
}

void CopyCollider(const Collider& from, Collider& to) {
  to.SetTrigger(from.IsTrigger());
  to.SetCenter(from.Center());
}
}  // namespace

namespace PartCopies {
std::unique_ptr<Component> CopyEngineComponent(const Component& source) {
  // Has to be tested before `Renderer`: a skinned mesh is also a renderer, so the later branch
  // would match it and lose its blend-shape weights.
  if (const auto* s = dynamic_cast<const SkinnedMesh*>(&source)) {
    auto c = std::make_unique<SkinnedMesh>();
    CopyRenderer(*s, *c);
    for (int i = 0; i < s->BlendShapeCount(); ++i) c->SetBlendShapeWeight(i, s->GetBlendShapeWeight(i));
    return c;
  }
  if (const auto* r = dynamic_cast<const Renderer*>(&source)) {
    auto c = std::make_unique<Renderer>();
    CopyRenderer(*r, *c);
    return c;
  }
  if (const auto* m = dynamic_cast<const MeshCollider*>(&source)) {
    auto c = std::make_unique<MeshCollider>();
    CopyCollider(*m, *c);
    c->SetConvex(m->Convex());
    // The copy gets the source's mesh and hull points as they are; no hull is computed here.
    c->SetMesh(m->SharedMesh(), m->SharedHullPoints());
    return c;
  }
  if (const auto* b = dynamic_cast<const BoxCollider*>(&source)) {
    auto c = std::make_unique<BoxCollider>();
    CopyCollider(*b, *c);
    c->SetSize(b->Size());
    return c;
  }
  if (const auto* s = dynamic_cast<const SphereCollider*>(&source)) {
    auto c = std::make_unique<SphereCollider>();
    CopyCollider(*s, *c);
    c->SetRadius(s->Radius());
    return c;
  }
  if (const auto* k = dynamic_cast<const CapsuleCollider*>(&source)) {
    auto c = std::make_unique<CapsuleCollider>();
    CopyCollider(*k, *c);
    c->SetRadius(k->Radius());
    c->SetHeight(k->Height());
    c->SetDirection(k->Direction());
    return c;
  }
  // Only these four settings go across; velocity is not among them.
  if (const auto* b = dynamic_cast<const RigidBody*>(&source)) {
    auto c = std::make_unique<RigidBody>();
    c->SetMass(b->Mass());
    c->SetUseGravity(b->UseGravity());
    c->SetKinematic(b->IsKinematic());
    c->SetDrag(b->Drag());
    return c;
  }
  // A new engine component needs its own branch above, or `NodeCopier` leaves it off copied nodes.
  return nullptr;
}
}  // namespace PartCopies
