#include "game/input/InputSystem.h"

#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/input/Input.h"

Ref<InputSystem> InputSystem::instance_;

void InputSystem::Describe(TypeBuilder<InputSystem>& b) { (void)b; }

void InputSystem::OnCreated() {
  if (!instance_.IsLive()) instance_ = this;
}

void InputSystem::OnFirstFrame() { _mainCamera = Camera::Main(GetWorld()); }

// The points come from the event itself: the UI replays every pointer report of a frame in
// order, so by the time a press is handled the frame's last position may already be elsewhere.
void InputSystem::OnPointerDown(const PointerEvent& e) {
  OnTouch.Invoke();
  _startTouchPosition = ToSwipePoint(ScreenPosition(e));
}

void InputSystem::OnPointerUp(const PointerEvent& e) {
  OnRelease.Invoke();
  if (e.cancelled) return;  // a lost finger swiped nowhere
  _endTouchPosition = ToSwipePoint(ScreenPosition(e));
  DecideSwipe();
}

void InputSystem::OnDrag(const PointerEvent& e) {
  OnDragAction.Invoke(e.delta * Node().GetWorld().ScreenScale());
}

Vec2 InputSystem::ScreenPosition(const PointerEvent& e) const {
  return e.position * Node().GetWorld().ScreenScale();
}

void InputSystem::GetSwipePoints(Vec3& point) const {
  point = ToSwipePoint(Node().GetWorld().GetInput().PointerPosition());
}

Vec3 InputSystem::ToSwipePoint(Vec2 screen) const {
  if (Camera* cam = _mainCamera.Get()) return cam->ScreenToWorldPoint(Vec3(screen, cam->NearClipPlane()));
  // Without a camera the screen itself is the plane: swipes still follow the finger.
  return Vec3(screen, 0.0f);
}

void InputSystem::DecideSwipe() {
  const Vec3 d = _endTouchPosition - _startTouchPosition;
  const float ax = std::fabs(d.x);
  const float ay = std::fabs(d.y);
  if (d.x > 0 && ax > ay) {
    OnSwipe.Invoke(SwipeDirection::Right);
  } else if (d.x < 0 && ax > ay) {
    OnSwipe.Invoke(SwipeDirection::Left);
  } else if (d.y > 0 && ax < ay) {
    OnSwipe.Invoke(SwipeDirection::Up);
  } else if (d.y < 0 && ax < ay) {
    OnSwipe.Invoke(SwipeDirection::Down);
  }
}
