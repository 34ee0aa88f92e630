#pragma once
#include <memory>

class Component;
class SceneNode;

/// Implemented by components that can be put on a copied node, such as the behaviours of a
/// cuttable body (the copy becomes the other part of a cut).
class CopyableComponent {
 public:
  virtual ~CopyableComponent() = default;
  /// A new, unattached component with this one's settings and state.
  virtual std::unique_ptr<Component> CopyComponent() const = 0;
};

/// Copies of scene nodes with their whole subtree: name, tag, layer, active flags, local
/// transform, and the components that can be copied (renderers, colliders and every
/// `CopyableComponent`; others are left off). Main thread only.
class NodeCopier {
 public:
  /// Copy of `source` as the last child of `parent` (a root of the source's scene when null),
  /// left inactive so the caller can adjust it before its hooks run; activate it with
  /// `copy.SetActive(source.ActiveSelf())`.
  static SceneNode& CopyInactive(const SceneNode& source, SceneNode* parent);
};
