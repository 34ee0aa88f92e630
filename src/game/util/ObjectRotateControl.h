#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/tween/Ease.h"
#include "core/tween/TweenSequence.h"

template <class T>
class TypeBuilder;

/// Turns its node by `_rotateValue` (Euler degrees, added to whatever else rotates the node)
/// over `_rotateSpeed` seconds once it is created, for ever when `_isLoop` is set. The turn is a
/// sequence of the world's tween service tied to this behaviour: it stops when the behaviour or
/// its node is destroyed.
class ObjectRotateControl : public Behaviour {
 public:
  static void Describe(TypeBuilder<ObjectRotateControl>& b);

  /// The running turn; null before the behaviour is created.
  const SequencePtr& RotateSequence() const { return _rotateSequence; }

 protected:
  void OnCreated() override;
  /// Makes and starts the turn sequence (replacing a previous one).
  void SimpleRotateObject();

  bool _isLoop = false;
  Ease _rotateEaseType = Ease::Linear;
  Vec3 _rotateValue{0.0f};
  float _rotateSpeed = 0;
  SequencePtr _rotateSequence;
};
