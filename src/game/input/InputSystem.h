#pragma once
#include "core/Behaviour.h"
#include "core/Event.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/PointerEvent.h"
#include "game/input/SwipeDirection.h"

class Camera;

/// The input surface: turns pointer down, up and drag on its UI element into touch, release,
/// swipe and drag events. Sits on the surface's node, which the UI pointer routing calls.
class InputSystem : public Behaviour, public IPointerHandler {
  static Ref<InputSystem> instance_;  // written only when an input system registers

 public:
  /// The live input system; a later one takes over only once this one is gone. Read-only.
  static inline const Ref<InputSystem>& Instance = instance_;

  Event<> OnTouch;
  Event<> OnRelease;
  Event<SwipeDirection> OnSwipe;
  /// Pointer movement since the previous drag event, in screen pixels.
  Event<Vec2> OnDragAction;

  static void Describe(TypeBuilder<InputSystem>& b);

  void OnCreated() override;
  void OnFirstFrame() override;

  // Entry points of the UI pointer routing (and of tests).
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

  /// World point on the main camera's near plane under the current pointer position.
  void GetSwipePoints(Vec3& point) const;

 private:
  /// World point on the main camera's near plane under `screen` (pixels).
  Vec3 ToSwipePoint(Vec2 screen) const;
  /// Screen pixels of a UI pointer event.
  Vec2 ScreenPosition(const PointerEvent& e) const;
  void DecideSwipe();

  Ref<Camera> _mainCamera;
  Vec3 _startTouchPosition{0.0f};
  Vec3 _endTouchPosition{0.0f};
};
