#include "game/run/TrashContainer.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/physics/Collision.h"
#include "core/physics/RigidBody.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/services/Services.h"
#include "core/tween/TweenService.h"
#include "game/flow/LevelController.h"
#include "game/run/ItemPlacement.h"
#include "game/util/RoutineTemplate.h"

namespace {
constexpr float kSpillDelay = 0.3f;
constexpr float kFlightTime = 0.3f;
constexpr float kFlightLength = 8.0f;
constexpr float kLandingHeight = 0.2f;
constexpr float kTagDelay = 0.4f;
}  // namespace

void TrashContainer::Describe(TypeBuilder<TrashContainer>& b) {
  b.Required("rb", &TrashContainer::rb)
      .Field("mesh", &TrashContainer::mesh)
      .Field("items", &TrashContainer::items)
      .Field("forceAmount", &TrashContainer::forceAmount)
      .Field("destroyTime", &TrashContainer::destroyTime, field_checks::NonNegative)
      .Field("VFX", &TrashContainer::VFX)
      .Field("delayToDestroy", &TrashContainer::delayToDestroy, field_checks::NonNegative);
}

void TrashContainer::OnCollisionEnter(Collision& collision) {
  if (collision.node && collision.node->CompareTag("Roller")) Hit();
}

// The roller's body stops being solid once it has been cut: its entry into the bin's box is
// then a trigger contact, and the bin must react to the same body in the same way.
void TrashContainer::OnTriggerEnter(Collider& other) {
  if (other.Node().CompareTag("Roller")) Hit();
}

void TrashContainer::Hit() {
  // One reaction per bin: a second contact (the roller touching again, or a second roller
  // collider) would give a second impulse and a second spill walking the same list.
  if (hit_) return;
  hit_ = true;
  if (RigidBody* body = rb.Get()) body->AddImpulse(Vec3(0.0f, 0.0f, forceAmount));
  StartRoutine(DropItemsRoutine(items));
  RoutineTemplate::WaitAndDoRoutine(*this, delayToDestroy, [this] { ContainerDestruction(); });
  GetWorld().Destroy(Node(), destroyTime);
  GetWorld().GetServices().GetHaptics().Play(HapticType::Medium);
  GetWorld().GetServices().OnSoundCue.Invoke("bin");
}

Routine TrashContainer::DropItemsRoutine(std::vector<Ref<SceneNode>>& list) {
  co_await Seconds{kSpillDelay};
  while (!list.empty()) {
    Ref<SceneNode> item = list.back();
    list.pop_back();
    if (!item) continue;
    DropItem(*item);
    co_await Seconds{dropTime};
  }
}

void TrashContainer::DropItem(SceneNode& item) {
  ItemPlacement::HandToHolder(item);
  ItemPlacement::FaceDown(item);
  const LevelController* level = LevelController::Instance.Get();
  const float bound = level ? level->trackBoundsX : 0.0f;
  const Vec3 p = item.Position();
  const float x = std::min(std::max(p.x, -bound), bound);
  GetWorld().Tweens().MoveTo(item, Vec3(x, kLandingHeight, p.z + kFlightLength), kFlightTime);
  Ref<SceneNode> spilled(item);
  RoutineTemplate::WaitAndDoRoutine(*this, kTagDelay, [spilled] {
    if (SceneNode* n = spilled.Get()) n->SetTag("Item");
  });
}

void TrashContainer::ContainerDestruction() {
  if (Renderer* r = mesh.Get()) GetWorld().Destroy(*r);
  if (RigidBody* body = rb.Get()) GetWorld().Destroy(*body);
  if (ParticleEffect* effect = VFX.Get()) effect->Play();
}
