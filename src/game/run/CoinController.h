#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/data/TemplateRef.h"

class ParticleEffect;
class SceneNode;
template <class T>
class TypeBuilder;

/// A spinning coin on the track. When the roller ("Roller" tag) first touches it, it vanishes
/// behind its effect and a coin sprite (tagged "FloatingCoin" by its template) appears on the
/// UI root tagged "Canvas" at the coin's screen point, then flies to the counter tagged
/// "CoinUI"; on arrival the coin is counted into the stored coin total and the level's
/// `CoinsAmount`. The flight is carried by the sprite (`CoinFlight`), so it outlives the coin's
/// node, which goes `timeToDestroy` seconds after collection; a sprite destroyed before it
/// arrives (a level starting to load) counts nothing. When no sprite can be made (no canvas,
/// counter, main camera or template) the coin counts at once.
class CoinController : public Behaviour {
 public:
  /// Scene-data fields "rollDirection", "rollSpeed", "timeToDestroy", "destroyEffect",
  /// "visual", "spriteTemplate".
  static void Describe(TypeBuilder<CoinController>& b);

  /// Makes the flying sprite and starts its flight (or counts at once without one).
  void AddCoin();
  /// One frame's spin: `rollDirection` × `rollSpeed` × dt degrees about the coin's own axes.
  void RotateCoin();
  bool IsCollected() const { return isCollected; }
  /// The sprite made on collection (empty before, and once it has arrived).
  const Ref<SceneNode>& CoinSprite() const { return coinSprite; }

  void OnCreated() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Vec3 rollDirection{0.0f};
  float rollSpeed = 200;
  float timeToDestroy = 0.5f;
  Ref<ParticleEffect> destroyEffect;
  Ref<SceneNode> visual;
  TemplateRef spriteTemplate;
  Ref<SceneNode> coinSprite;
  Ref<SceneNode> canvas;
  Ref<SceneNode> coinsCounter;
  bool isCollected = false;
  math::EulerTurnCache turn_;  // the frame's spin, the same while the frame time is
};
