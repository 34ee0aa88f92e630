/*
 * Turns the camera's settings into view and projection matrices and converts points between
 * screen, viewport and world space. Screen points are scaled by the pixel size to or from viewport
 * points, and the viewport functions do the projection; both directions take the view's size from
 * HalfHeightAt. Clip planes and sizes are stored as set and corrected on each read, so
 * calculations use Near, Far and HalfHeightAt instead of the raw fields.
 */
#include "core/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"

namespace {
constexpr float kMinDepth = 1e-6f;  // keeps points on the camera plane finite
bool Finite(float v) { return std::isfinite(v); }
}  // namespace

float Camera::FieldOfView() const {
  if (!Finite(fieldOfView)) return 60.0f;
  return std::clamp(fieldOfView, 0.00001f, 179.0f);
}

float Camera::Aspect() const { return Finite(aspect_) && aspect_ > 0 ? aspect_ : 720.0f / 1280.0f; }

void Camera::SetPixelSize(int width, int height) {
  // At least one pixel, because both sizes are divisors, here or in ScreenToViewportPoint.
  pixelWidth_ = std::max(width, 1);
  pixelHeight_ = std::max(height, 1);
  aspect_ = static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_);
}

// A perspective projection needs a near plane in front of the eye.
float Camera::Near() const {
  const float n = Finite(nearClipPlane) ? nearClipPlane : 0.3f;
  return orthographic ? n : std::max(n, 0.01f);
}

float Camera::Far() const {
  const float n = Near();
  const float f = Finite(farClipPlane) ? farClipPlane : 1000.0f;
  // Keeps some depth between the planes, as the projection divides by their distance: near 5 and
  // far 2 give a far plane of 5.01.
  return std::max(f, n + 0.01f);
}

float Camera::HalfHeightAt(float depth) const {
  if (orthographic) {
    const float h = Finite(orthographicSize) ? orthographicSize : 5.0f;
    // WorldToViewportPoint divides by this height, so a size close to 0 is replaced.
    return std::fabs(h) < kMinDepth ? kMinDepth : h;
  }
  // With a field of view of 60 degrees, depth 10 gives 10 * tan(30°), about 5.77.
  return depth * std::tan(glm::radians(FieldOfView()) * 0.5f);
}

Mat4 Camera::ViewMatrix() const {
  // The inverse of the node's pose: first move the camera to the origin, then undo its rotation.
  // The conjugate is the inverse only for a unit quaternion.
  const Mat4 toLocal = glm::mat4_cast(glm::conjugate(Node().Rotation())) *
                       glm::translate(Mat4(1.0f), -Node().Position());
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * toLocal;
}

Mat4 Camera::ProjectionMatrix() const {
  const float a = Aspect();
  if (orthographic) {
    const float h = HalfHeightAt(0.0f);
    return glm::ortho(-h * a, h * a, -h, h, Near(), Far());
  }
  return glm::perspective(glm::radians(FieldOfView()), a, Near(), Far());
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  return {screen.x / static_cast<float>(pixelWidth_), screen.y / static_cast<float>(pixelHeight_),
          screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth_),
          viewport.y * static_cast<float>(pixelHeight_), viewport.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const float halfH = HalfHeightAt(viewport.z);
  // Maps 0..1 to -1..1 across the view, so x = 0.5 lies on the camera's axis.
  const Vec3 local((viewport.x * 2.0f - 1.0f) * halfH * Aspect(),
                   (viewport.y * 2.0f - 1.0f) * halfH, viewport.z);
  return Node().Position() + Node().Rotation() * local;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 local = glm::conjugate(Node().Rotation()) * (world - Node().Position());
  float depth = local.z;
  // Moves a depth near 0 away from it, keeping its sign, because it ends up in the divisors below.
  // The returned z is still the unchanged local depth.
  if (!orthographic && std::fabs(depth) < kMinDepth) depth = depth < 0 ? -kMinDepth : kMinDepth;
  const float halfH = HalfHeightAt(depth);
  return {(local.x / (halfH * Aspect()) + 1.0f) * 0.5f, (local.y / halfH + 1.0f) * 0.5f, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Camera* Camera::Main(World& world) {
  for (SceneNode* node : world.FindAllWithTag("MainCamera"))
    for (Camera* cam : node->GetComponents<Camera>())
      if (cam->Enabled()) return cam;
  return nullptr;
}
