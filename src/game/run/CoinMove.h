#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"

class SceneNode;
template <class T>
class TypeBuilder;

/// A coin object that counts itself into the stored coin total when it is created (the level's
/// `CoinsAmount` is left alone) and then, while its target node (the first tagged `_targetTag`)
/// exists, homes in on that node when within `_distance` and drifts towards the world point the
/// main camera sees under the coin counter ("CoinUI") at depth 5; near that point it is
/// deactivated, and a collider tagged `_targetTag` entering its trigger destroys it.
class CoinMove : public Behaviour {
 public:
  /// Scene-data fields "_distance", "_moveSpeed", "_targetTag".
  static void Describe(TypeBuilder<CoinMove>& b);

  /// Recomputes the counter's screen point (`_coinPoint`) and the world point under it
  /// (`_targetPosition`), once, for the camera as it is now.
  void SetUICoordTo3D();
  const Vec3& TargetPosition() const { return _targetPosition; }

  void OnCreated() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  float _distance = 5;
  float _moveSpeed = 5;
  std::string _targetTag;
  Ref<SceneNode> _targetTransform;
  Ref<SceneNode> _coinUITransform;
  Vec3 _coinPoint{0.0f};
  Vec3 _targetPosition{0.0f};
};
