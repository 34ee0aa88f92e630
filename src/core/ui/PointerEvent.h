#pragma once
#include "core/Math.h"

/// One pointer event as the UI delivers it. Positions are canvas pixels (design resolution,
/// origin bottom-left, y up).
struct PointerEvent {
  /// Where the pointer is now, canvas pixels.
  Vec2 position{0.0f};
  /// Movement since the previous event of this press (zero for the press itself), canvas pixels.
  Vec2 delta{0.0f};
  /// 0 for the primary pointer (first touch or left mouse button).
  int pointerId = 0;
  /// On a release: the pointer was lost (a cancelled touch) rather than lifted.
  bool cancelled = false;
};

/// Implemented by behaviours that want pointer events on their node's UI element. The node that
/// took the press receives every drag and the release of that press, wherever the pointer goes.
/// Called on the main thread during the input phase of the frame (or directly by tests).
class IPointerHandler {
 public:
  /// The pointer went down over this element (or over a child that handles nothing itself).
  virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
  /// The pointer that pressed this element was released, over it or elsewhere, or lost
  /// (`e.cancelled`).
  virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
  /// The pointer that pressed this element moved; `delta` is the movement since the last event.
  virtual void OnDrag(const PointerEvent& e) { (void)e; }
  virtual ~IPointerHandler() = default;
};
