#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/animation/AnimationClip.h"
#include "core/animation/AnimatorController.h"
#include "core/animation/HumanRig.h"
#include "core/data/TypeBuilder.h"

/// The hand goals of an animator's IK pass.
enum class AvatarIKGoal { LeftHand = 0, RightHand = 1 };

/// Animation state machine driven by named bool and trigger parameters. Its controller (scene
/// data "controller") names states that each play a clip, and transitions between them that
/// cross-fade; procedural clips animate the joints of its rig (scene data "rig"). Every frame
/// the world's animation pass takes due transitions and poses the joints, then the IK pass calls
/// `OnAnimatorIK(0)` on the behaviours of this node and bends the arms towards the hand goals
/// that have weight. Without a controller it only keeps its parameters. It also keeps a record
/// of every trigger set, for tests and tools.
class Animator : public Behaviour {
 public:
  /// Scene-data fields "controller" (`AnimatorController`) and "rig" (`HumanRig`).
  static void Describe(TypeBuilder<Animator>& b);

  /// Named bool parameter; false until set.
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;
  /// Sets a trigger: it stays set until a transition uses it (a transition from "Any" to the
  /// state already playing uses it without restarting the state) or it is reset.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name) { triggers_.erase(name); }
  bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
  /// Clears a set trigger and says whether it was set (how states react to it).
  bool ConsumeTrigger(const std::string& name) { return triggers_.erase(name) != 0; }
  /// Every trigger set so far, in order.
  const std::vector<std::string>& TriggerLog() const { return triggerLog_; }

  /// Replaces the state machine and rig (code-built characters); the procedural clips are made
  /// for the rig's current pose and the default state starts.
  void Setup(AnimatorController controller, HumanRig rig);
  /// Name of the state playing (the one being faded to during a transition); "" without states.
  const std::string& CurrentState() const;
  /// Seconds the current state has played (scaled by its speed).
  float StateTime() const { return stateTime_; }
  /// True while cross-fading between two states.
  bool IsInTransition() const { return fromState_ >= 0; }
  const HumanRig& Rig() const { return rig; }

  /// IK goal settings, kept until changed. Weights 0..1 (clamped): how far the hand moves from
  /// its animated place to the goal position, and turns to the goal rotation (world space).
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  void SetIKPosition(AvatarIKGoal goal, const Vec3& worldPosition) { Goal(goal).position = worldPosition; }
  void SetIKRotation(AvatarIKGoal goal, const Quat& worldRotation) { Goal(goal).rotation = worldRotation; }
  float GetIKPositionWeight(AvatarIKGoal goal) const { return Goal(goal).positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return Goal(goal).rotationWeight; }
  /// Head turn towards a world point, 0..1 of the way.
  void SetLookAtWeight(float weight);
  void SetLookAtPosition(const Vec3& worldPosition) { lookAtPosition_ = worldPosition; }
  float GetLookAtWeight() const { return lookAtWeight_; }

  /// Animation pass (called by the world's animation system): transitions, then the pose.
  void Evaluate(float deltaTime);
  /// IK pass (called by the world's animation system).
  void RunIK();

 protected:
  void OnCreated() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct IKGoal {
    float positionWeight = 0;
    float rotationWeight = 0;
    Vec3 position{0.0f};
    Quat rotation = math::Identity();
  };
  IKGoal& Goal(AvatarIKGoal g) { return goals_[static_cast<std::size_t>(g)]; }
  const IKGoal& Goal(AvatarIKGoal g) const { return goals_[static_cast<std::size_t>(g)]; }
  void BuildClips();
  // A transition's states by index, found once when the clips are built (the controller does
  // not change after that).
  struct TransitionStates {
    bool fromAny = false;
    int from = -1;
    int to = -1;
  };
  bool Holds(const AnimatorTransition& t, const TransitionStates& states) const;
  void Take(const AnimatorTransition& t, int to);
  void SolveHand(const IKGoal& goal, SceneNode* upper, SceneNode* lower, SceneNode* hand);

  AnimatorController controller;
  HumanRig rig;
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
  std::vector<std::string> triggerLog_;
  std::vector<AnimationClip> stateClips_;  // one per state
  std::vector<TransitionStates> transitionStates_;  // one per transition
  std::vector<Ref<Behaviour>> listeners_;  // RunIK's list, kept for its capacity
  int state_ = -1;
  float stateTime_ = 0;
  int fromState_ = -1;  // state faded from, -1 when not in a transition
  float fromTime_ = 0;
  float fadeTime_ = 0;
  float fadeDuration_ = 0;
  std::array<IKGoal, 2> goals_{};
  float lookAtWeight_ = 0;
  Vec3 lookAtPosition_{0.0f};
  bool built_ = false;
};
