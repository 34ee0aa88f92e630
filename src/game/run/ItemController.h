#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"

class Collider;
class ParticleEffect;
template <class T>
class TypeBuilder;

/// On a pickup item: plays the item's pickup effect once, where the roller first touched it.
/// The effect is handed to the level's holder first, so it stays there while the item rides
/// on with the roller. The pickup itself is the roller's (by the tag "Item").
class ItemController : public Behaviour {
 public:
  static void Describe(TypeBuilder<ItemController>& b);

  /// Set at the first contact with the roller.
  bool IsCollected() const { return isCollected; }

  void OnTriggerEnter(Collider& other) override;

 private:
  Ref<ParticleEffect> VFX;
  bool isCollected = false;
};
