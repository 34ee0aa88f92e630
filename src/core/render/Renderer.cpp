#include "core/render/Renderer.h"

#include "core/SceneNode.h"
#include "core/data/TypeBuilder.h"

const std::shared_ptr<Mesh>& Renderer::SharedMesh() const {
  if (!built_) {
    built_ = true;
    if (!mesh_) mesh_ = mesh.Build();
  }
  return mesh_;
}

void Renderer::SetMesh(std::shared_ptr<Mesh> m) {
  mesh_ = std::move(m);
  built_ = true;
  ++meshRevision_;
}

Bounds Renderer::LocalBounds() const {
  const auto& m = SharedMesh();
  if (!m) return Bounds::Empty();
  if (boundsRevision_ != meshRevision_ || boundsMesh_ != m.get()) {
    localBounds_ = Bounds::Empty();
    for (const Vec3& p : m->positions) localBounds_.Encapsulate(p);
    boundsRevision_ = meshRevision_;
    boundsMesh_ = m.get();
  }
  return localBounds_;
}

Bounds Renderer::WorldBounds() const {
  const Mesh* m = SharedMesh().get();
  const SceneNode& node = Node();
  // The node's transform version moves on every change of its world transform after a world
  // read (the one below is such a read); a new mesh or an edit moves the revision.
  if (worldBoundsRevision_ == meshRevision_ && worldBoundsMesh_ == m &&
      worldBoundsVersion_ == node.TransformVersion())
    return worldBounds_;
  worldBounds_ = LocalBounds().Transformed(node.LocalToWorld());
  worldBoundsMesh_ = m;
  worldBoundsRevision_ = meshRevision_;
  worldBoundsVersion_ = node.TransformVersion();
  return worldBounds_;
}

bool Renderer::IsVisible() const { return IsActiveAndEnabled() && SharedMesh() != nullptr; }

void Renderer::Describe(TypeBuilder<Renderer>& b) {
  b.Field("mesh", &Renderer::mesh).Field("color", &Renderer::color);
}
