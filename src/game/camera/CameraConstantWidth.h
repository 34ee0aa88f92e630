#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/camera/Camera.h"
#include "core/data/TypeBuilder.h"

/// Keeps the view's horizontal extent designed for `m_DefaultResolution` on screens of other
/// shapes (`m_WidthOrHeight` 0), or its vertical extent (1), or a blend, by adjusting the field
/// of view (or the orthographic size) of the camera on the same node every frame. An unusable
/// aspect (zero, negative or not finite: a minimised window) leaves the camera unchanged.
class CameraConstantWidth : public Behaviour {
 public:
  /// Vertical field of view (degrees) whose horizontal extent at `aspectRatio` (width /
  /// height) is `hFovInDeg`: 2 · atan(tan(hFov / 2) / aspect), in single precision.
  static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

  /// The horizontal field of view kept (degrees), known from the first frame.
  float HorizontalFov() const { return m_HorizontalFov; }

  void Update() override;

  /// Scene-data fields "m_DefaultResolution", "m_WidthOrHeight".
  static void Describe(TypeBuilder<CameraConstantWidth>& b) {
    b.Field("m_DefaultResolution", &CameraConstantWidth::m_DefaultResolution)
        .Field("m_WidthOrHeight", &CameraConstantWidth::m_WidthOrHeight);
  }

 protected:
  /// Takes the camera and its scene settings.
  void OnFirstFrame() override;

 private:
  Vec2 m_DefaultResolution{720.0f, 1280.0f};
  float m_WidthOrHeight = 0;
  Ref<Camera> m_Camera;
  float m_InitialSize = 0;
  float m_TargetAspect = 0;
  float m_InitialFov = 0;
  float m_HorizontalFov = 120.0f;
};
