/*
 * Takes the camera's starting size and field of view once, on the first frame, then computes every
 * later value from those stored numbers and the current aspect. The size and angle are not read
 * back after that, so the adjustment cannot build up from frame to frame.
 */
#include "game/camera/CameraConstantWidth.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"

namespace {
constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
bool Usable(float aspect) { return std::isfinite(aspect) && aspect > 0; }
}  // namespace

float CameraConstantWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
  const float hFovInRads = hFovInDeg * kDeg2Rad;
  const float vFovInRads = 2.0f * std::atan(std::tan(hFovInRads / 2.0f) / aspectRatio);
  return vFovInRads * kRad2Deg;
}

void CameraConstantWidth::OnFirstFrame() {
  Camera* camera = Node().GetComponent<Camera>();
  m_Camera = camera;
  if (!camera) return;
  m_InitialSize = camera->OrthographicSize();
  m_TargetAspect = m_DefaultResolution.x / m_DefaultResolution.y;
  m_InitialFov = camera->FieldOfView();
  // The inverse aspect runs the conversion backwards, from vertical to horizontal: 60 degrees at
  // 720 by 1280 gives about 36.
  m_HorizontalFov = CalcVerticalFov(m_InitialFov, 1.0f / m_TargetAspect);
}

void CameraConstantWidth::Update() {
  Camera* camera = m_Camera.Get();
  if (!camera) return;
  const float aspect = camera->Aspect();
  // A broken design resolution must not write a NaN either.
  if (!Usable(aspect) || !Usable(m_TargetAspect)) return;
  // std::clamp would let a NaN through to the camera, so NaN counts as 0.
  const float t = std::isnan(m_WidthOrHeight) ? 0.0f : std::clamp(m_WidthOrHeight, 0.0f, 1.0f);
  if (camera->Orthographic()) {
    // At blend 0, size 5 designed for aspect 0.5625 becomes 6.25 on a 0.45 screen, the same width.
    camera->SetOrthographicSize(Lerp(m_InitialSize * m_TargetAspect / aspect, m_InitialSize, t));
  } else {
    camera->SetFieldOfView(Lerp(CalcVerticalFov(m_HorizontalFov, aspect), m_InitialFov, t));
  }
}
