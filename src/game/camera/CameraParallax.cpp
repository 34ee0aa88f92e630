/*
 * Turns the gyroscope's rate into a small angle step each frame and adds it to the current
 * rotations of two nodes. Those rotations themselves hold the accumulated tilt, so no separate
 * total is kept.
 */
#include "game/camera/CameraParallax.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/Time.h"
#include "core/World.h"
#include "core/input/Input.h"

namespace {
// Unlike std::clamp, tolerates limits given in the wrong order (the upper one wins).
float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// A slight negative tilt can read as 358; it must become -2 before clamping, or a limit of 3 would
// snap it to the upper end.
float CameraParallax::FixAngle(float angle) { return angle > 180.0f ? angle - 360.0f : angle; }

Vec3 CameraParallax::FixEulerAngles(const Vec3& a) {
  return Vec3(FixAngle(a.x), FixAngle(a.y), FixAngle(a.z));
}

CameraParallax::InputData CameraParallax::GetInputData() const {
  const Vec3 rate = GetWorld().GetInput().GyroRotationRate();
  const float dt = GetWorld().GetTime().DeltaTime();
  // Scaling by the frame time keeps the turn independent of frame rate: rate 0.5 at speed 5 over
  // 0.02 s gives -0.05.
  return {-(rate.x * smoothSpeed * dt), -(rate.y * smoothSpeed * dt)};
}

void CameraParallax::OnFirstFrame() { GetWorld().GetInput().SetGyroEnabled(true); }

void CameraParallax::Update() {
  const InputData d = GetInputData();
  if (SceneNode* parent = m_CameraParent.Get()) {
    const Vec3 e = parentAngles_.Of(parent->LocalRotation());
    parent->SetLocalEulerAngles(Vec3(FixAngle(e.x),
                                     Clamp(d.horizontal + FixAngle(e.y), m_YAngleMinMax.x, m_YAngleMinMax.y),
                                     FixAngle(e.z)));
  }
  const Vec3 f = ownAngles_.Of(Node().LocalRotation());
  Node().SetLocalEulerAngles(Vec3(Clamp(d.vertical + FixAngle(f.x), m_XAngleMinMax.x, m_XAngleMinMax.y),
                                  FixAngle(f.y), FixAngle(f.z)));
}
