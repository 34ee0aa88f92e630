/*
 * Reacts to the roller's first contact only, moving the effect out from under the item before
 * playing it.
 */
#include "game/run/ItemController.h"

#include "core/SceneNode.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/render/ParticleEffect.h"
#include "game/run/ItemPlacement.h"

void ItemController::Describe(TypeBuilder<ItemController>& b) { b.Field("VFX", &ItemController::VFX); }

void ItemController::OnTriggerEnter(Collider& other) {
  if (!other.Node().CompareTag("Roller") || isCollected) return;
  // Set before the effect is looked up, so an item without one still reads as collected.
  isCollected = true;
  ParticleEffect* effect = VFX.Get();
  if (!effect) return;
  ItemPlacement::HandToHolder(effect->Node());
  effect->Play();
}
