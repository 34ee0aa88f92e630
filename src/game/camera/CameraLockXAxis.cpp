/*
 * Overwrites only X, and only after the body stage; Y and Z pass through.
 */
#include "game/camera/CameraLockXAxis.h"

void CameraLockXAxis::PostPipelineStageCallback(VirtualCamera&, CameraStage stage,
                                                CameraState& state, float) {
  if (stage == CameraStage::Body) state.RawPosition.x = m_XPosition;
}
