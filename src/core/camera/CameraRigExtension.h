#pragma once
#include "core/Behaviour.h"
#include "core/camera/CameraState.h"

class VirtualCamera;

/// Add-on of a camera rig: a behaviour on the rig's node that the rig calls after each stage of
/// its pipeline, while the extension is enabled and its node active.
class CameraRigExtension : public Behaviour {
 public:
  /// Called after `stage` with the rig, its working state (to read or change) and the frame's
  /// scaled delta time in seconds (negative on the rig's first computation, when nothing is
  /// damped). Runs in the camera-rig phase of the frame, after LateUpdate.
  virtual void PostPipelineStageCallback(VirtualCamera& rig, CameraStage stage,
                                         CameraState& state, float deltaTime) = 0;

 protected:
  CameraRigExtension() = default;
};
