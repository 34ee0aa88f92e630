#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/camera/VirtualCamera.h"
#include "core/data/TypeBuilder.h"

/// Reframes the follow camera when the run enters the bonus zone: the camera rises by `offset`,
/// moves back by 2 × `offset` and aims `offset` lower, over `offsetTime` seconds. One-way;
/// each bonus-zone event reframes again from the offsets reached so far.
class CameraController : public Behaviour {
 public:
  /// Tweens the rig's follow and aim offsets towards the bonus-zone framing.
  void OnBonusZone();

  /// Scene-data fields "virtualCamera", "offset", "offsetTime"; method "OnBonusZone".
  static void Describe(TypeBuilder<CameraController>& b) {
    b.Field("virtualCamera", &CameraController::virtualCamera)
        .Field("offset", &CameraController::offset)
        .Field("offsetTime", &CameraController::offsetTime)
        .Method("OnBonusZone", &CameraController::OnBonusZone);
  }

 protected:
  /// Listens to the level state's `OnBonusZone` and takes the rig's parts.
  void OnFirstFrame() override;

 private:
  Ref<VirtualCamera> virtualCamera;
  float offset = 3;
  float offsetTime = 2;
  // Parts of `virtualCamera`, used only while it is alive.
  CameraTransposer* transposer = nullptr;
  CameraComposer* composer = nullptr;
};
