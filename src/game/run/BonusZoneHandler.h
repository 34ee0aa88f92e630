#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"

class BonusZone;
class ParticleEffect;
template <class T>
class TypeBuilder;

/// One band of the bonus zone (10 segments). The roller ("Roller" tag) entering its trigger
/// starts the finale: the level's `InsideBonusZone` is set once, by the first band reached. It
/// owns the band's effects, played on a win by `BonusZoneVFX`.
class BonusZoneHandler : public Behaviour {
 public:
  /// Scene-data fields "zoneVFX"; "bonusZones" and "countForEnableVFX" are kept for the
  /// level's authors and read by nothing; method "EnableVFX".
  static void Describe(TypeBuilder<BonusZoneHandler>& b);

  /// Plays every effect of `zoneVFX`, in list order.
  void EnableVFX();
  /// How often EnableVFX was called.
  int EnableCount() const { return enableCount_; }
  const std::vector<Ref<ParticleEffect>>& ZoneVFX() const { return zoneVFX; }

  void OnTriggerEnter(Collider& other) override;

 private:
  std::vector<Ref<ParticleEffect>> zoneVFX;
  std::vector<Ref<BonusZone>> bonusZones;
  int countForEnableVFX = 0;
  int enableCount_ = 0;
};
