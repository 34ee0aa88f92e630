#pragma once
#include "core/Behaviour.h"
#include "core/animation/AlphaTarget.h"

template <class T>
class TypeBuilder;

class SceneNode;

/// Group settings for a node and everything below it: an alpha that multiplies the colours of
/// all graphics in the group, and whether the group takes pointer input. Groups nest: alphas
/// multiply, and a group that is not interactable or does not block raycasts turns that off for
/// the whole subtree. Only enabled groups on active nodes count.
class FadeGroup : public Behaviour, public AlphaTarget {
 public:
  /// Group alpha, 0..1 (set values are clamped; default 1). Alpha 0 still takes input.
  float Alpha() const;
  void SetAlpha(float a);

  /// Whether buttons and text inputs in the group react (default true).
  bool Interactable() const { return interactable; }
  void SetInteractable(bool on) { interactable = on; }

  /// Whether graphics in the group can be hit by the pointer (default true).
  bool BlocksRaycasts() const { return blocksRaycasts; }
  void SetBlocksRaycasts(bool on) { blocksRaycasts = on; }

  /// Product of the alphas of every active group on `node` and its ancestors (1 without groups).
  static float AlphaAt(const SceneNode& node);
  /// False when any active group on `node` or above is not interactable.
  static bool InteractableAt(const SceneNode& node);
  /// False when any active group on `node` or above does not block raycasts.
  static bool BlocksRaycastsAt(const SceneNode& node);

  /// Scene-data fields: "alpha", "interactable", "blocksRaycasts".
  static void Describe(TypeBuilder<FadeGroup>& b);

  /// Clips key the group alpha (clamped like `SetAlpha`).
  float ClipAlpha() const override { return Alpha(); }
  void SetClipAlpha(float a) override { SetAlpha(a); }
  int AlphaPriority() const override { return 0; }

 private:
  bool Counts() const;
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
