#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"

class SceneNode;

/// Tilts the camera a few degrees with the phone's gyroscope: the rotation rate turns the
/// parent node's yaw and the camera node's own pitch, each kept within its limits. The tilt
/// accumulates and holds while the phone is still. A device without a gyroscope reports no
/// rotation, so the angles only get clamped into the limits.
class CameraParallax : public Behaviour {
 public:
  /// Degrees to add this frame.
  struct InputData {
    float vertical = 0;
    float horizontal = 0;
  };

  /// angle − 360 above 180, else the angle (180 stays 180).
  static float FixAngle(float angle);
  /// `FixAngle` on each of the three angles.
  static Vec3 FixEulerAngles(const Vec3& angles);

  /// From the gyroscope's rotation rate R (radians per second): vertical = −R.x · smoothSpeed
  /// · dt, horizontal = −R.y · smoothSpeed · dt.
  InputData GetInputData() const;

  void Update() override;

  /// Scene-data fields "m_CameraParent", "smoothSpeed", "m_XAngleMinMax", "m_YAngleMinMax".
  static void Describe(TypeBuilder<CameraParallax>& b) {
    b.Field("m_CameraParent", &CameraParallax::m_CameraParent)
        .Field("smoothSpeed", &CameraParallax::smoothSpeed)
        .Field("m_XAngleMinMax", &CameraParallax::m_XAngleMinMax)
        .Field("m_YAngleMinMax", &CameraParallax::m_YAngleMinMax);
  }

 protected:
  /// Switches the gyroscope on.
  void OnFirstFrame() override;

 private:
  Ref<SceneNode> m_CameraParent;
  float smoothSpeed = 5;
  Vec2 m_XAngleMinMax{-3.0f, 3.0f};
  Vec2 m_YAngleMinMax{-3.0f, 3.0f};
  // The Euler angles of each node's rotation: still while the phone is, so mostly the same.
  math::EulerAnglesCache parentAngles_;
  math::EulerAnglesCache ownAngles_;
};
