#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"

class Animator;
class SceneNode;
template <class T>
class TypeBuilder;

/// Keeps the character's hands on two target nodes (on the roller's handle) through the
/// animator's hand IK goals, with full position and rotation weight, until the level ends; from
/// then on the weights are 0 and the hands follow the animation. A hand without a target gets no
/// goal settings. Subscribes to the level's `OnLvlEnd` on its first frame.
class PlayerIKController : public Behaviour {
 public:
  /// Scene-data fields "anim", "iKActive", "rightHandObj", "leftHandObj".
  static void Describe(TypeBuilder<PlayerIKController>& b);

  /// While true, the hands follow their targets.
  bool IKActive() const { return iKActive; }

  void OnFirstFrame() override;
  void OnAnimatorIK(int layer) override;

 private:
  void OnLevelEnd(bool playerWin);

  Ref<Animator> anim;
  bool iKActive = true;
  Ref<SceneNode> rightHandObj;
  Ref<SceneNode> leftHandObj;
};
