#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

/// Axis-aligned rectangle; `min` is the bottom-left corner.
struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  /// Width and height.
  Vec2 Size() const { return max - min; }
  /// Middle point.
  Vec2 Center() const { return (min + max) * 0.5f; }
  /// Inclusive of the edges; an empty rectangle (zero width or height) contains nothing.
  bool Contains(Vec2 p) const {
    return max.x > min.x && max.y > min.y && p.x >= min.x && p.x <= max.x && p.y >= min.y &&
           p.y <= max.y;
  }
};

/// Place and size of a UI node inside its parent's rectangle (the parent RectNode, the Canvas,
/// or the design resolution for a node under neither), following the usual anchor model:
/// size = parent size × (anchorMax − anchorMin) + sizeDelta; the pivot (0..1 of the own rect)
/// sits `anchoredPosition` away from the anchor point (the anchors lerped by the pivot).
/// The layout drives the node's local position (x, y; z is left alone): the node's origin is
/// its pivot, in the parent's units (canvas pixels under an unscaled canvas). Rotation and local
/// scale come from the node and apply about the pivot.
/// Scene-data values are applied when the RectNode is created (its node first active); setters
/// apply at once. Moving the node directly (SetPosition) is allowed; `AnchoredPosition` then
/// reads the new place. Changing a rect keeps every descendant's anchored position.
class RectNode : public Behaviour {
 public:
  /// Lower-left and upper-right anchors, fractions 0..1 of the parent's rect (default 0.5, 0.5:
  /// both on the parent's centre, so the rect keeps its size when the parent resizes).
  Vec2 AnchorMin() const { return anchorMin; }
  void SetAnchorMin(Vec2 a);
  Vec2 AnchorMax() const { return anchorMax; }
  void SetAnchorMax(Vec2 a);
  /// Pivot offset from the anchor point, in parent units.
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  /// Size added to the anchors' span, in parent units (default 100 × 100).
  Vec2 SizeDelta() const { return sizeDelta; }
  void SetSizeDelta(Vec2 s);
  /// Point of the rect that is the node's origin, 0..1 on each axis (default 0.5, 0.5).
  Vec2 Pivot() const { return pivot; }
  void SetPivot(Vec2 p);

  /// Size of the rect in its own local units (before the node's scale).
  Vec2 Size() const;
  /// The rect in the node's local space (its origin is the pivot).
  Rect LocalRect() const;
  /// The rect in canvas pixels (origin bottom-left of the nearest Canvas above, or of the world
  /// when there is none), after every scale and position above; rotated rects give their bounds.
  Rect ScreenRect() const;

  /// Applies the scene-data layout unless a setter already did.
  void OnCreated() override;

  /// Scene-data fields: "anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot".
  static void Describe(TypeBuilder<RectNode>& b);

 private:
  friend class Canvas;
  Vec2 AnchorOffset() const;
  void ApplyPosition(Vec2 anchored);
  template <class F>
  void ChangeKeepingLayout(F&& change);
  /// Records the anchored positions of the laid-out RectNodes at and below `node`.
  static void Collect(const SceneNode& node, std::vector<std::pair<RectNode*, Vec2>>& out);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};
  Vec2 pivot{0.5f, 0.5f};
  bool laidOut_ = false;
};
