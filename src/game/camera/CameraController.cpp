/*
 * Subscribes to the level state's bonus-zone event on the first frame and answers it with two
 * tweens of equal length, one for the follow offset and one for the aim offset. The rig's parts
 * are kept as plain pointers, so the handler checks that the rig is alive before it touches them.
 */
#include "game/camera/CameraController.h"

#include "core/World.h"
#include "core/tween/TweenService.h"
#include "game/flow/LevelController.h"

void CameraController::OnFirstFrame() {
  if (LevelController* level = LevelController::Instance.Get())
    level->OnBonusZone.Subscribe(this, &CameraController::OnBonusZone);
  if (VirtualCamera* rig = virtualCamera.Get()) {
    transposer = &rig->Body();
    composer = &rig->Aim();
  }
}

void CameraController::OnBonusZone() {
  VirtualCamera* rig = virtualCamera.Get();
  if (!rig || !transposer || !composer) return;
  const Vec3 f = transposer->FollowOffset;
  const Vec3 a = composer->TrackedObjectOffset;
  TweenService& tweens = GetWorld().Tweens();
  // Tied to the rig: the parts live inside it, so the tweens must end with it.
  const Ref<Object> target(rig);
  // With offset 3, a follow offset of (0, 5, -8) ends at (0, 8, -14).
  tweens.To([t = transposer] { return t->FollowOffset; }, [t = transposer](Vec3 v) { t->FollowOffset = v; },
            Vec3(f.x, f.y + offset, f.z - 2 * offset), offsetTime)
      ->SetTarget(target);
  tweens.To([c = composer] { return c->TrackedObjectOffset; },
            [c = composer](Vec3 v) { c->TrackedObjectOffset = v; }, Vec3(a.x, a.y - offset, a.z),
            offsetTime)
      ->SetTarget(target);
}
