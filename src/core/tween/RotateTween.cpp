#include "core/tween/RotateTween.h"

RotateTween::RotateTween(SceneNode& node, const Vec3& eulerDegrees, float duration)
    : Tween(duration), node_(node), turn_(eulerDegrees) {
  SetTarget(Ref<Object>(node));
}

void RotateTween::Apply(int loopIndex, float eased) {
  // Progress is kept as (loop, fraction) rather than one growing number so a turn looping for
  // hours keeps full float precision.
  float delta = eased - applied_;
  if (GetLoopType() != LoopType::Yoyo) delta += static_cast<float>(loopIndex - appliedLoop_);
  applied_ = eased;
  appliedLoop_ = loopIndex;
  if (delta == 0.0f) return;
  SceneNode* n = node_.Get();
  if (!n) return;
  n->SetLocalRotation(n->LocalRotation() * stepTurn_.Of(turn_ * delta));
}

void RotateTween::OnRewind() {
  // Its sequence restarts: the next loop turns by the full amount again from wherever the node is.
  applied_ = 0;
  appliedLoop_ = 0;
}
