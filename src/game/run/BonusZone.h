#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"

class Renderer;
template <class T>
class TypeBuilder;

/// One segment of the bonus zone: the first time the roller ("Roller" tag) enters its trigger it
/// lights (its renderer's own colour becomes `activatedZoneColor`) and adds 1 to the level's
/// `BonusAmount`.
class BonusZone : public Behaviour {
 public:
  /// Scene-data fields "activatedZoneColor", "zoneMaterial".
  static void Describe(TypeBuilder<BonusZone>& b);

  bool ZoneActivated() const { return zoneActivated; }
  const Color& ActivatedZoneColor() const { return activatedZoneColor; }
  void SetActivatedZoneColor(const Color& c) { activatedZoneColor = c; }

  void OnTriggerEnter(Collider& other) override;

 private:
  Color activatedZoneColor{1.0f, 0.85f, 0.2f, 1.0f};
  Ref<Renderer> zoneMaterial;
  bool zoneActivated = false;
};
