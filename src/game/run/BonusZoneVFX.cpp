/*
 * Waits for the level's end and, on the first win, turns the number of lit segments into one band
 * and starts that band's effects.
 */
#include "game/run/BonusZoneVFX.h"

#include <algorithm>

#include "core/data/TypeBuilder.h"
#include "game/flow/LevelController.h"
#include "game/run/BonusZoneHandler.h"

void BonusZoneVFX::Describe(TypeBuilder<BonusZoneVFX>& b) {
  b.Field("bonusZones", &BonusZoneVFX::bonusZones);
}

int BonusZoneVFX::BandFor(int bonusAmount, int bandCount) {
  if (bonusAmount <= 0 || bandCount <= 0) return -1;
  const int m = (bonusAmount + 9) / 10;  // 1..10 lit give 1, 11..20 give 2, ...
  // With 5 bands, 23 lit give m = 3 and index 2; 70 give m = 7, capped to 5, so index 4.
  return std::min(m, bandCount) - 1;
}

void BonusZoneVFX::OnFirstFrame() {
  if (LevelController* level = LevelController::Instance.Get())
    level->OnLvlEnd.Subscribe(this, &BonusZoneVFX::OnLevelEnd);
}

void BonusZoneVFX::OnLevelEnd(bool playerWin) {
  if (!playerWin || played_) return;
  LevelController* level = LevelController::Instance.Get();
  if (!level) return;
  // Set before the band is chosen, so a win with nothing lit uses up the single play too.
  played_ = true;
  const int band = BandFor(level->BonusAmount(), static_cast<int>(bonusZones.size()));
  if (band < 0) return;
  playedBand_ = band;
  if (BonusZoneHandler* h = bonusZones[static_cast<std::size_t>(band)].Get()) h->EnableVFX();
}
