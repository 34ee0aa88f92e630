#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

/// A UI element drawn in one colour (base of `TextLabel` and `ImageView`). Needs a `RectNode` on
/// the same node for its place on the canvas. A behaviour so that colour fades can be hosted on
/// the element itself and stop when its node is deactivated.
class GraphicView : public Behaviour {
 public:
  /// RGBA colour, channels 0..1 (not clamped; the renderer clamps when drawing). Default white.
  Color GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }

  /// True when the element takes pointer events (and blocks elements below it). Default true.
  bool RaycastTarget() const { return raycastTarget; }
  void SetRaycastTarget(bool on) { raycastTarget = on; }

  /// Scene-data fields "color", "raycastTarget"; derived types take them with Inherit.
  static void Describe(TypeBuilder<GraphicView>& b);

 protected:
  GraphicView() = default;

 private:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;
};
