#include "game/run/RollerController.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/animation/Animator.h"
#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"
#include "core/services/Services.h"
#include "core/tween/TweenService.h"
#include "game/flow/LevelController.h"
#include "game/run/ItemPlacement.h"

namespace {
constexpr float kItemScale = 0.6f;
constexpr int kSurfaceLayer = 8;
constexpr float kWastePeriod = 0.2f;
constexpr float kDropHeight = 0.2f;
}  // namespace

void RollerController::Describe(TypeBuilder<RollerController>& b) {
  b.Field("layerMask", &RollerController::layerMask)
      .Required("roller", &RollerController::roller)
      .Field("rollerHandler", &RollerController::rollerHandler)
      .Field("rollerCollider", &RollerController::rollerCollider)
      .Field("rollerRenderer", &RollerController::rollerRenderer)
      .Field("rollerAnim", &RollerController::rollerAnim)
      .Field("rollDirection", &RollerController::rollDirection)
      .Field("rollSpeed", &RollerController::rollSpeed)
      .Field("rolling", &RollerController::rolling)
      .Field("stickRenderer", &RollerController::stickRenderer)
      .Field("widthDegree", &RollerController::widthDegree)
      .Field("scalingTime", &RollerController::scalingTime, field_checks::NonNegative)
      .Field("rollerTrail", &RollerController::rollerTrail)
      .Field("trailAppearDelay", &RollerController::trailAppearDelay, field_checks::NonNegative);
  b.Method("IncreaseRollerWidth", &RollerController::IncreaseRollerWidth)
      .Method("ChangeColor", &RollerController::ChangeColor)
      .Method("AssignRollerCollider", &RollerController::AssignRollerCollider);
}

void RollerController::OnFirstFrame() {
  WatchCollider(rollerCollider.Get());
  LevelController* level = LevelController::Instance.Get();
  if (!level) return;
  level->OnLvlStart.Subscribe(this, &RollerController::OnLevelStart);
  level->OnLvlEnd.Subscribe(this, &RollerController::OnLevelEnd);
  level->OnBonusZone.Subscribe(this, &RollerController::OnBonusZone);
}

void RollerController::OnDestroyed() { WatchCollider(nullptr); }

void RollerController::WatchCollider(MeshCollider* collider) {
  if (watched_.Get() == collider) return;
  if (MeshCollider* old = watched_.Get()) old->onTriggerEnter.Unsubscribe(this, &RollerController::OnRollerTriggerEnter);
  watched_ = collider;
  if (collider) collider->onTriggerEnter.Subscribe(this, &RollerController::OnRollerTriggerEnter);
}

void RollerController::Update() { RotateRoller(); }

void RollerController::RotateRoller() {
  SceneNode* body = roller.Get();
  if (!rolling || !body) return;
  const float dt = GetWorld().GetTime().DeltaTime();
  body->SetLocalRotation(body->LocalRotation() * math::FromEulerDegrees(rollDirection * rollSpeed * dt));
}

float RollerController::Width() const {
  const Renderer* r = rollerRenderer.Get();
  return r ? r->WorldBounds().Size().x : 0.0f;
}

void RollerController::OnRollerTriggerEnter(Collider& other) {
  SceneNode& item = other.Node();
  if (!item.CompareTag("Item")) return;
  SceneNode* body = roller.Get();
  if (!rollerCollider || !body) return;
  if (std::any_of(items.begin(), items.end(), [&](const Ref<SceneNode>& r) { return r.Get() == &item; }))
    return;
  items.emplace_back(&item);
  ++pickedUp_;
  // A carried item touches nothing any more (it rides inside the roller's own collider); its
  // colliders would only keep the physics busy with pairs against the body and its neighbours.
  for (Collider* c : item.GetComponents<Collider>()) c->SetEnabled(false);
  item.SetParent(body, true);
  UpdateItemsRotation(item);
  UpdateItemsPosition(item);
  GetWorld().GetServices().GetHaptics().Play(HapticType::Light);
  GetWorld().GetServices().OnSoundCue.Invoke("pickup");
}

void RollerController::UpdateItemsRotation(SceneNode& item) {
  MeshCollider* collider = rollerCollider.Get();
  if (!collider) return;
  const Vec3 c = collider->Node().Position();
  const Vec3 p = item.Position();
  const Vec3 toAxis(0.0f, c.y - p.y, c.z - p.z);
  if (glm::length(toAxis) < 1e-6f) return;  // already on the axis: no direction to face
  item.SetRotation(ItemPlacement::LookRotation(toAxis));
}

void RollerController::UpdateItemsPosition(SceneNode& item) {
  item.SetLocalScale(Vec3(kItemScale));
  MeshCollider* collider = rollerCollider.Get();
  if (!collider) return;
  const Vec3 c = collider->Node().Position();
  const Vec3 p = item.Position();
  const Vec3 toAxis(0.0f, c.y - p.y, c.z - p.z);
  RaycastHit hit;
  if (glm::length(toAxis) > 1e-6f &&
      GetWorld().Physics().Raycast(p, toAxis, hit, std::numeric_limits<float>::infinity(), layerMask) &&
      hit.collider->Node().Layer() == kSurfaceLayer)
    item.SetPosition(hit.point);

  const Renderer* r = rollerRenderer.Get();
  if (!r) return;
  const Vec3 at = item.Position();
  const Bounds b = r->WorldBounds();
  const float w = b.Size().x;
  // Narrow rollers keep their items further in, which puts them on two lines when w < 2.
  const float m = w < 2.0f ? 1.0f : 0.4f;
  const float lower = b.min.x + m;
  const float upper = b.max.x - m;
  float x = at.x;
  if (x < lower)
    x = lower;
  else if (x > upper)
    x = upper;
  item.SetPosition(Vec3(x, at.y, at.z));
}

void RollerController::IncreaseRollerWidth() {
  MeshCollider* collider = rollerCollider.Get();
  if (!collider) return;
  SceneNode& body = collider->Node();
  const float sx = body.LocalScale().x;
  TweenPtr grow = GetWorld().Tweens().ScaleAxisTo(body, 0, sx + widthDegree, scalingTime);
  // A part kept after a cut lies off its node's origin, and scaling about the origin would
  // push it sideways off the handle: each step puts the part's centre back where it was.
  const Renderer* r = rollerRenderer.Get();
  if (SceneNode* parent = body.Parent(); grow && r && &r->Node() == &body) {
    const Vec3 centre = parent->InverseTransformPoint(r->WorldBounds().Center());
    grow->OnUpdate([node = Ref<SceneNode>(body), renderer = Ref<Renderer>(rollerRenderer), centre] {
      SceneNode* n = node.Get();
      const Renderer* part = renderer.Get();
      SceneNode* up = n ? n->Parent() : nullptr;
      if (!part || !up) return;
      const Vec3 axis = n->LocalRotation() * Vec3(1.0f, 0.0f, 0.0f);
      const Vec3 drift = up->InverseTransformPoint(part->WorldBounds().Center()) - centre;
      n->SetLocalPosition(n->LocalPosition() - axis * glm::dot(drift, axis));
    });
  }
  StartBlendTicker(scalingTime);
}

void RollerController::StartBlendTicker(float seconds) {
  // A tween of nothing, for its steps: the stick follows the width on each of them.
  GetWorld()
      .Tweens()
      .To([] { return 0.0f; }, [](float) {}, 1.0f, seconds)
      ->SetTarget(Ref<Object>(this))
      .OnUpdate([this] { UpdateBlendMesh(); })
      .OnComplete([this] { UpdateBlendMesh(); });
}

void RollerController::UpdateBlendMesh() {
  SkinnedMesh* stick = stickRenderer.Get();
  if (!rollerRenderer || !stick) return;
  stick->SetBlendShapeWeight(0, 36.0f * Width() - 45.0f);
}

void RollerController::ChangeColor() {
  if (Animator* anim = rollerAnim.Get()) anim->SetTrigger("ColorChange");
}

void RollerController::AssignRollerCollider() {
  // The slicer has already moved the cut-off part away: the kept part is the body from this
  // moment, so what it touches is picked up and placed on it (it becomes a trigger at 0.1 s).
  TakeBody();
  StartRoutine(UpdateColliderRoutine());
  Invoke("RemoveWasteItems", kWastePeriod, [this] { RemoveWasteItems(); });
}

Routine RollerController::UpdateColliderRoutine() {
  co_await Seconds{0.1f};
  // The slicer has put the kept part of the body under this node by now and moved the cut-off
  // part away; the first mesh collider found is the body.
  TakeBody();
  if (MeshCollider* collider = rollerCollider.Get()) collider->SetTrigger(true);
  StartBlendTicker(2.0f);
}

void RollerController::TakeBody() {
  rollerCollider = Node().GetComponentInChildren<MeshCollider>();
  MeshCollider* collider = rollerCollider.Get();
  rollerRenderer = collider ? collider->Node().GetComponent<Renderer>() : nullptr;
  WatchCollider(collider);
}

void RollerController::RemoveWasteItems() {
  const Renderer* r = rollerRenderer.Get();
  // Right after a cut that keeps the copy, the renderer is still the cut-off part's until the
  // body is re-taken: a part that has left the rolling node says nothing about the ends.
  const SceneNode* rolling = roller.Get();
  if (r && rolling && !r->Node().IsChildOf(*rolling)) r = nullptr;
  if (r) {
    // Read anew for each item: the bounds are the body's live extent.
    for (std::size_t i = 0; i < items.size();) {
      SceneNode* item = items[i].Get();
      const Bounds b = r->WorldBounds();
      const float x = item ? item->Position().x : 0.0f;
      if (item && x >= b.min.x && x <= b.max.x) {
        ++i;
        continue;
      }
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      if (!item) continue;  // destroyed by someone else: just forget it
      ItemPlacement::HandToHolder(*item);
      item->SetTag("Untagged");
      GetWorld().Destroy(*item, 4.0f);
    }
  }
  Invoke("RemoveWasteItems", kWastePeriod, [this] { RemoveWasteItems(); });
}

void RollerController::OnLevelStart() { rolling = true; }

void RollerController::OnLevelEnd(bool) {
  levelEnded_ = true;
  if (SceneNode* handle = rollerHandler.Get()) GetWorld().Destroy(*handle);
}

void RollerController::OnBonusZone() {
  // One finale per roller: a second raise of the event must not start a second walk of the
  // same list nor a second win.
  if (finaleStarted_) return;
  finaleStarted_ = true;
  StartRoutine(DropItemsRoutine(items));
  Invoke("SetTrailFromRoller", trailAppearDelay, [this] { SetTrailFromRoller(); });
}

Routine RollerController::DropItemsRoutine(std::vector<Ref<SceneNode>>& list) {
  co_await Seconds{0.5f};
  // Always the last item still carried: waste passes keep running and may take items out of
  // the list between two drops, so no index is kept across a wait.
  while (!list.empty()) {
    Ref<SceneNode> item = list.back();
    list.pop_back();
    if (!item) continue;
    DropItem(*item);
    co_await Seconds{dropTime};
  }
  // A level already lost (a blade reached the player during the finale) is not won as well.
  if (levelEnded_) co_return;
  if (LevelController* level = LevelController::Instance.Get()) level->LevelEnd(true);
}

void RollerController::DropItem(SceneNode& item) {
  ItemPlacement::HandToHolder(item);
  ItemPlacement::FaceDown(item);
  const Vec3 p = item.Position();
  item.SetPosition(Vec3(p.x, kDropHeight, p.z));
  item.SetTag("Untagged");
  GetWorld().GetServices().GetHaptics().Play(HapticType::Light);
  GetWorld().GetServices().OnSoundCue.Invoke("pickup");
}

void RollerController::SetTrailFromRoller() {
  TrailEffect* trail = rollerTrail.Get();
  if (!trail) return;
  trail->Node().SetActive(true);
  trail->SetStartWidth(Width());
}
