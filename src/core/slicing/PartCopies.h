#pragma once
#include <memory>

class Component;

/// Copies of the engine's own components for a copied node (see `NodeCopier`).
namespace PartCopies {
/// A copy of a renderer, skinned mesh, collider or rigid body with the same settings (a
/// renderer shares the source's mesh), or nullptr for other kinds.
std::unique_ptr<Component> CopyEngineComponent(const Component& source);
}  // namespace PartCopies
