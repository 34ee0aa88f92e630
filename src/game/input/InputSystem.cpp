#include "game/input/InputSystem.h"

#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/input/Input.h"

Ref<InputSystem> InputSystem::Instance;

void InputSystem::Describe(TypeBuilder<InputSystem>& b) { (void)b; }

void InputSystem::OnCreated() {
  if (!Instance.IsLive()) Instance = this;
}

void InputSystem::OnFirstFrame() { _mainCamera = Camera::Main(GetWorld()); }

void InputSystem::OnPointerDown(const PointerEvent&) {
  OnTouch.Invoke();
  GetSwipePoints(_startTouchPosition);
}

void InputSystem::OnPointerUp(const PointerEvent&) {
  OnRelease.Invoke();
  GetSwipePoints(_endTouchPosition);
  DecideSwipe();
}

void InputSystem::OnDrag(const PointerEvent& e) { OnDragAction.Invoke(e.delta); }

void InputSystem::GetSwipePoints(Vec3& point) const {
  const Vec2 screen = Node().GetWorld().GetInput().PointerPosition();
  if (Camera* cam = _mainCamera.Get()) {
    point = cam->ScreenToWorldPoint(Vec3(screen, cam->NearClipPlane()));
  } else {
    // Without a camera the screen itself is the plane: swipes still follow the finger.
    point = Vec3(screen, 0.0f);
  }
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
