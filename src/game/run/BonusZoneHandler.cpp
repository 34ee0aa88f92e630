/*
 * Marks the level as inside the bonus zone when the roller enters, and plays the band's effects
 * when asked; the two paths share no state.
 */
#include "game/run/BonusZoneHandler.h"

#include "core/SceneNode.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/render/ParticleEffect.h"
#include "game/flow/LevelController.h"
#include "game/run/BonusZone.h"

void BonusZoneHandler::Describe(TypeBuilder<BonusZoneHandler>& b) {
  b.Field("zoneVFX", &BonusZoneHandler::zoneVFX)
      .Field("bonusZones", &BonusZoneHandler::bonusZones)
      .Field("countForEnableVFX", &BonusZoneHandler::countForEnableVFX)
      .Method("EnableVFX", &BonusZoneHandler::EnableVFX);
}

void BonusZoneHandler::EnableVFX() {
  // Counts calls, not effects: it rises even when the list is empty or its references are dead.
  ++enableCount_;
  for (auto& fx : zoneVFX)
    if (ParticleEffect* p = fx.Get()) p->Play();
}

void BonusZoneHandler::OnTriggerEnter(Collider& other) {
  if (!other.Node().CompareTag("Roller")) return;
  LevelController* level = LevelController::Instance.Get();
  // Later bands find the flag already set and leave the level untouched.
  if (level && !level->InsideBonusZone()) level->SetInsideBonusZone(true);
}
