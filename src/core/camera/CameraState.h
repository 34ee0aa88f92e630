#pragma once
#include "core/Math.h"

/// Stages of a camera rig's pipeline, in the order they run each frame.
enum class CameraStage {
  Body = 0,      ///< places the camera (follow target + follow offset, damped)
  Aim = 1,       ///< turns it towards the aim point (look-at target + aim offset)
  Noise = 2,     ///< shake; the rig adds none itself
  Finalize = 3,  ///< last chance before the pose is written to the camera
};

/// The camera's working state while a rig computes it. Extensions may change any part after
/// each stage; what is left after `Finalize` is written to the driven node.
struct CameraState {
  /// World position and rotation the stages compute.
  Vec3 RawPosition{0.0f};
  Quat RawOrientation{1.0f, 0.0f, 0.0f, 0.0f};
  /// Offsets applied on top of the raw pose when it is written (not remembered by damping).
  Vec3 PositionCorrection{0.0f};
  Quat OrientationCorrection{1.0f, 0.0f, 0.0f, 0.0f};

  /// Raw pose plus corrections.
  Vec3 FinalPosition() const { return RawPosition + PositionCorrection; }
  Quat FinalOrientation() const { return RawOrientation * OrientationCorrection; }
};
