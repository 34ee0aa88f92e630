#pragma once
#include "core/camera/CameraRigExtension.h"
#include "core/data/TypeBuilder.h"

/// Rig extension that keeps the camera at one world X however the followed target swerves:
/// after the body stage it puts the camera's X at `m_XPosition`; the aim stage still turns the
/// camera towards the target.
class CameraLockXAxis : public CameraRigExtension {
 public:
  void PostPipelineStageCallback(VirtualCamera& rig, CameraStage stage, CameraState& state,
                                 float deltaTime) override;

  /// Scene-data field "m_XPosition".
  static void Describe(TypeBuilder<CameraLockXAxis>& b) {
    b.Field("m_XPosition", &CameraLockXAxis::m_XPosition);
  }

 private:
  float m_XPosition = 0;
};
