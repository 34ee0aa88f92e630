#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/animation/AlphaTarget.h"

template <class T>
class TypeBuilder;

/// A UI element drawn in one colour (base of `TextLabel` and `ImageView`). Needs a `RectNode` on
/// the same node for its place on the canvas. A behaviour so that colour fades can be hosted on
/// the element itself and stop when its node is deactivated.
class GraphicView : public Behaviour, public AlphaTarget {
 public:
  /// RGBA colour, channels 0..1 (not clamped; the renderer clamps when drawing). Default white.
  Color GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }

  /// True when the element takes pointer events (and blocks elements below it). Default true.
  bool RaycastTarget() const { return raycastTarget; }
  void SetRaycastTarget(bool on) { raycastTarget = on; }

  /// Scene-data fields "color", "raycastTarget"; derived types take them with Inherit.
  static void Describe(TypeBuilder<GraphicView>& b);

  /// Clips key the colour's alpha; a graphic takes them before its node's fade group.
  float ClipAlpha() const override { return color.a; }
  void SetClipAlpha(float alpha) override { color.a = alpha; }
  int AlphaPriority() const override { return 1; }

 protected:
  GraphicView() = default;

 private:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;
};
