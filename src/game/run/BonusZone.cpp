/*
 * Lights the segment at the roller's first contact and passes one more lit segment to the
 * registered level, whose total later picks the finale's band.
 */
#include "game/run/BonusZone.h"

#include "core/SceneNode.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/render/Renderer.h"
#include "game/flow/LevelController.h"

void BonusZone::Describe(TypeBuilder<BonusZone>& b) {
  b.Field("activatedZoneColor", &BonusZone::activatedZoneColor)
      .Field("zoneMaterial", &BonusZone::zoneMaterial);
}

void BonusZone::OnTriggerEnter(Collider& other) {
  if (!other.Node().CompareTag("Roller") || zoneActivated) return;
  zoneActivated = true;
  if (Renderer* r = zoneMaterial.Get()) r->SetColor(activatedZoneColor);
  // Without a registered level the segment still lights but is not counted.
  if (LevelController* level = LevelController::Instance.Get())
    level->SetBonusAmount(level->BonusAmount() + 1);
}
