#include "game/run/PlayerMovementController.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/CharacterMover.h"
#include "core/tween/TweenService.h"
#include "game/flow/LevelController.h"
#include "game/run/SwerveInputSystem.h"

namespace {
// Bounds from scene data may be inverted (a negative half width): std::clamp would be undefined
// there, this pins the value to `hi` instead. A NaN (an infinite drag in a frame of 0 s) counts as
// 0, or it would pass through and stay in the position for good.
float Clamp(float v, float lo, float hi) { return std::min(std::max(std::isnan(v) ? 0.0f : v, lo), hi); }
}  // namespace

void PlayerMovementController::Describe(TypeBuilder<PlayerMovementController>& b) {
  b.Required("swerveInputSystem", &PlayerMovementController::swerveInputSystem)
      .Field("controller", &PlayerMovementController::controller)
      .Field("run", &PlayerMovementController::run)
      .Field("forwardSpeed", &PlayerMovementController::forwardSpeed)
      .Field("swerveSpeed", &PlayerMovementController::swerveSpeed)
      .Field("maxSwerveAmount", &PlayerMovementController::maxSwerveAmount);
}

void PlayerMovementController::OnFirstFrame() {
  LevelController* level = LevelController::Instance.Get();
  if (!level) return;
  level->OnLvlStart.Subscribe(this, &PlayerMovementController::OnLevelStart);
  level->OnLvlEnd.Subscribe(this, &PlayerMovementController::OnLevelEnd);
  level->OnBonusZone.Subscribe(this, &PlayerMovementController::OnBonusZone);
}

void PlayerMovementController::Update() {
  if (!run) return;
  LevelController* level = LevelController::Instance.Get();
  SwerveInputSystem* swerve = swerveInputSystem.Get();
  const float dt = GetWorld().GetTime().DeltaTime();
  const float moveFactorX = swerve ? swerve->moveFactorX : 0.0f;
  // The finger's motion is already this frame's share of the drag, so it is not scaled by the
  // frame time again (that made a drag go twice as far at 30 fps as at 60). The tuned factor
  // stays what it was at 60 fps.
  swerveAmount = Clamp(kTunedFrameSeconds * swerveSpeed * moveFactorX, -maxSwerveAmount, maxSwerveAmount);

  SceneNode& node = Node();
  // Along the node's own axes: sideways on its right, forward on its forward axis.
  Vec3 p = node.Position() + node.Rotation() * Vec3(swerveAmount, 0.0f, forwardSpeed * dt);
  if (level) {
    p.x = Clamp(p.x, -level->trackBoundsX, level->trackBoundsX);
    p.z = Clamp(p.z, -level->trackBoundsZ, level->trackBoundsZ);
  }
  p.y = 0;
  node.SetPosition(p);
}

void PlayerMovementController::OnLevelStart() { run = true; }

void PlayerMovementController::OnLevelEnd(bool) {
  forwardSpeed = 0;
  swerveSpeed = 0;
}

void PlayerMovementController::OnBonusZone() {
  LevelController* level = LevelController::Instance.Get();
  if (!level) return;
  Ref<LevelController> target(level);
  // Straight into the level's bound, which every frame's clamp then follows to the centre line.
  GetWorld()
      .Tweens()
      .To([target] { return target->trackBoundsX; }, [target](float v) { target->trackBoundsX = v; }, 0.0f, 0.5f)
      ->SetTarget(Ref<Object>(level));
}
