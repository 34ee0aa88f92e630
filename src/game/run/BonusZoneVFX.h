#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"

class BonusZoneHandler;
template <class T>
class TypeBuilder;

/// Chooses the band whose effects play when the level is won: with m = `BonusAmount` / 10
/// rounded up, band m − 1 of `bonusZones` (in track order, band k standing for 10k + 1 to
/// 10k + 10 lit segments). More bands reached than the list holds play the last band's; a win
/// with no segment lit plays none; only the first win notification plays (the level may raise
/// its end twice). A loss plays nothing. Subscribes to the level's `OnLvlEnd` on its first frame.
class BonusZoneVFX : public Behaviour {
 public:
  /// Scene-data field "bonusZones".
  static void Describe(TypeBuilder<BonusZoneVFX>& b);

  /// The band index that `bonusAmount` lit segments stand for within `bandCount` bands, or -1
  /// for none (no segment lit, or no bands).
  static int BandFor(int bonusAmount, int bandCount);
  /// Index of the band played, -1 before (or without) a win with lit segments.
  int PlayedBand() const { return playedBand_; }

  void OnFirstFrame() override;

 private:
  void OnLevelEnd(bool playerWin);

  std::vector<Ref<BonusZoneHandler>> bonusZones;
  int playedBand_ = -1;
  bool played_ = false;
};
