/*
 * Spins the pickup every frame and, on the roller's first contact, gives feedback, widens and
 * recolours the roller, then destroys its own node.
 */
#include "game/run/BonusRoller.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/services/Services.h"
#include "game/run/RollerController.h"

void BonusRoller::Describe(TypeBuilder<BonusRoller>& b) {
  b.Field("roller", &BonusRoller::roller)
      .Field("rollDirection", &BonusRoller::rollDirection)
      .Field("rollSpeed", &BonusRoller::rollSpeed);
}

void BonusRoller::Update() {
  SceneNode& node = Node();
  const float dt = GetWorld().GetTime().DeltaTime();
  // The turn is multiplied on the right, so it goes about the node's own axes; direction (0, 1, 0)
  // at speed 200 and dt 0.02 makes a step of 4.
  node.SetLocalRotation(node.LocalRotation() * turn_.Of(rollDirection * rollSpeed * dt));
}

void BonusRoller::OnTriggerEnter(Collider& other) {
  // Used once: two roller colliders entering in the same step (a body and its cut-off part)
  // still make one growth.
  if (used_ || !other.Node().CompareTag("Roller")) return;
  used_ = true;
  GetWorld().GetServices().GetHaptics().Play(HapticType::Medium);
  GetWorld().GetServices().OnSoundCue.Invoke("bin");
  // An empty roller reference skips only the growth; the pickup is still spent.
  if (RollerController* r = roller.Get()) {
    r->IncreaseRollerWidth();
    r->ChangeColor();
  }
  GetWorld().Destroy(Node());
}
