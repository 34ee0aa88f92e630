#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"

class Collider;
class ParticleEffect;
class Renderer;
class RigidBody;
class SceneNode;
template <class T>
class TypeBuilder;

/// A trash bin on the track. When the roller runs into it (a solid contact with a collider
/// tagged "Roller", or the entry of one that is a trigger, as the body is after a cut) it is
/// knocked forward, spills its contents 8 units further down the track,
/// where they become pickups 0.4 s after leaving, breaks apart after `delayToDestroy` seconds
/// and is destroyed `destroyTime` seconds after the hit. It reacts to its first hit only.
class TrashContainer : public Behaviour {
 public:
  static void Describe(TypeBuilder<TrashContainer>& b);

  /// True once the roller has hit it.
  bool WasHit() const { return hit_; }
  /// The contents still in the bin, spilled from the last to the first.
  const std::vector<Ref<SceneNode>>& Items() const { return items; }

  void OnCollisionEnter(Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void Hit();
  Routine DropItemsRoutine(std::vector<Ref<SceneNode>>& list);
  void DropItem(SceneNode& item);
  void ContainerDestruction();

  Ref<RigidBody> rb;
  Ref<Renderer> mesh;
  std::vector<Ref<SceneNode>> items;
  float forceAmount = 15;
  float destroyTime = 1.5f;
  float dropTime = 0.02f;
  Ref<ParticleEffect> VFX;
  float delayToDestroy = 0;

  bool hit_ = false;
};
