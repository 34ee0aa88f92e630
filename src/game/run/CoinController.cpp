/*
 * Spins the coin and, at the roller's first contact, swaps its visual for the effect and hands the
 * counting over to a sprite on the canvas. Each collected coin is counted through
 * CoinFlight::CountCoin, either at once here or by the sprite when it arrives.
 */
#include "game/run/CoinController.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/render/ParticleEffect.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/ui/Canvas.h"
#include "game/run/CoinFlight.h"

void CoinController::Describe(TypeBuilder<CoinController>& b) {
  b.Field("rollDirection", &CoinController::rollDirection)
      .Field("rollSpeed", &CoinController::rollSpeed)
      .Field("timeToDestroy", &CoinController::timeToDestroy)
      .Field("destroyEffect", &CoinController::destroyEffect)
      .Field("visual", &CoinController::visual)
      .Field("spriteTemplate", &CoinController::spriteTemplate);
}

void CoinController::OnCreated() {
  // Both nodes are looked up once, at creation; AddCoin checks them again, since either may be
  // missing or gone by the time the coin is collected.
  canvas = Ref<SceneNode>(GetWorld().FindWithTag("Canvas"));
  coinsCounter = Ref<SceneNode>(GetWorld().FindWithTag("CoinUI"));
}

void CoinController::Update() { RotateCoin(); }

void CoinController::RotateCoin() {
  const Vec3 step = rollDirection * rollSpeed * GetWorld().GetTime().DeltaTime();
  Node().SetLocalRotation(Node().LocalRotation() * turn_.Of(step));
}

void CoinController::OnTriggerEnter(Collider& other) {
  if (!other.Node().CompareTag("Roller") || isCollected) return;
  isCollected = true;
  GetWorld().GetServices().GetHaptics().Play(HapticType::Light);
  GetWorld().GetServices().OnSoundCue.Invoke("pickup");
  if (SceneNode* v = visual.Get()) v->SetActive(false);
  if (ParticleEffect* fx = destroyEffect.Get()) fx->Node().SetActive(true);
  AddCoin();
  // The delay keeps this node, and whatever hangs under it, alive for timeToDestroy seconds;
  // contacts during that time stop at isCollected.
  GetWorld().Destroy(Node(), timeToDestroy);
}

void CoinController::AddCoin() {
  World& world = GetWorld();
  SceneNode* root = canvas.Get();
  Camera* camera = Camera::Main(world);
  if (!root || !coinsCounter || !camera || spriteTemplate.Empty()) {
    CoinFlight::CountCoin(world);  // nothing can fly: the coin still counts
    return;
  }
  // The sprite starts at the coin's screen point, in canvas pixels, with the coin's depth in
  // front of the camera as its third coordinate; it flies on every axis towards the counter.
  Vec3 at = camera->WorldToScreenPoint(Node().Position());
  // Only x and y are converted to canvas pixels; z stays the camera depth, which the flight later
  // compares with the counter's. Without a Canvas component the raw screen pixels are used.
  if (const Canvas* c = root->GetComponent<Canvas>()) {
    const Vec2 px = c->ScreenToCanvas(Vec2(at.x, at.y));
    at.x = px.x;
    at.y = px.y;
  }
  auto made = world.Scenes().Instantiate(spriteTemplate, root->GetScene(), at, math::Identity(), root);
  if (!made) {
    CoinFlight::CountCoin(world);
    return;
  }
  made->SetPosition(at);  // over the template's own layout
  coinSprite = Ref<SceneNode>(made.value);
  // Added last, once the sprite stands at its start: creating the component starts the flight,
  // which moves on from the node's current position.
  made->AddComponent<CoinFlight>(coinsCounter);
}
