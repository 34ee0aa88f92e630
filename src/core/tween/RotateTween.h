#pragma once
#include "core/Math.h"
#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/tween/Tween.h"

/// Relative rotation of a node: turns it by Euler angles (degrees) over the duration. Each step
/// applies only the turn since the previous step, composed with the node's current local
/// rotation about the node's own axes, so it combines with other rotations running on the node
/// and turns in full beyond 360 degrees. Restart and Incremental loops add the turn again; Yoyo
/// loops turn back. Its target is the node: once the node is destroyed it stops quietly.
/// Made by `TweenService::RotateBy`.
class RotateTween final : public Tween {
 public:
  RotateTween(SceneNode& node, const Vec3& eulerDegrees, float duration);

  /// The turn of one loop, Euler degrees.
  const Vec3& Turn() const { return turn_; }

 protected:
  void Apply(int loopIndex, float eased) override;
  void OnRewind() override;

 private:
  Ref<SceneNode> node_;
  Vec3 turn_;
  // Fraction of the turn already applied within loop `appliedLoop_`.
  float applied_ = 0;
  int appliedLoop_ = 0;
  // A steady linear turn at a steady frame time often repeats the previous step's turn.
  math::EulerTurnCache stepTurn_;
};
