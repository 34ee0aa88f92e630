/*
 * Builds a tween sequence with a single relative turn when the behaviour is created, and keeps
 * hold of it so that a rebuild can replace it.
 */
#include "game/util/ObjectRotateControl.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/tween/TweenService.h"

void ObjectRotateControl::Describe(TypeBuilder<ObjectRotateControl>& b) {
  b.Enum(EaseNames())
      .Field("_isLoop", &ObjectRotateControl::_isLoop)
      .Field("_rotateEaseType", &ObjectRotateControl::_rotateEaseType)
      .Field("_rotateValue", &ObjectRotateControl::_rotateValue)
      .Field("_rotateSpeed", &ObjectRotateControl::_rotateSpeed);
}

void ObjectRotateControl::OnCreated() { SimpleRotateObject(); }

void ObjectRotateControl::SimpleRotateObject() {
  TweenService& tweens = GetWorld().Tweens();
  // The turn is relative, so a previous sequence left running would add its rotation to the new
  // one.
  if (_rotateSequence) _rotateSequence->Kill();
  _rotateSequence = tweens.Sequence();
  // The last argument is a duration despite the field's name: a larger _rotateSpeed turns the node
  // more slowly.
  TweenPtr turn = tweens.RotateBy(Node(), _rotateValue, _rotateSpeed);
  turn->SetEase(_rotateEaseType);
  _rotateSequence->Append(turn);
  _rotateSequence->SetTarget(Ref<Object>(this));
  if (_isLoop) _rotateSequence->SetLoops(-1, LoopType::Restart);
}
