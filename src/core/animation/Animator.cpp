/*
 * Runs a state machine over clips, poses the joints and then corrects the pose with IK.
 * `BuildClips` resolves the names in the controller into `stateClips_` and `transitionStates_`,
 * which run parallel to the controller's states and transitions and must be rebuilt whenever those
 * change. Each frame `Evaluate` takes at most one transition, advances the clocks and applies one
 * clip, or two during a fade. `RunIK` must come after it, because it blends from the joint places
 * that the clips have just written. A `state_` of -1 means there is nothing to play.
 */
#include "core/animation/Animator.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/animation/AnimationSystem.h"
#include "core/animation/ProceduralClips.h"
#include "core/animation/TwoBoneIK.h"

void Animator::Describe(TypeBuilder<Animator>& b) {
  b.Field("controller", &Animator::controller).Field("rig", &Animator::rig);
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
  // Being in the map is what counts as set, so clearing a trigger erases its entry. The log grows
  // on each call, even if the trigger was already set.
  triggers_[name] = true;
  triggerLog_.push_back(name);
}

void Animator::Setup(AnimatorController c, HumanRig r) {
  controller = std::move(c);
  rig = std::move(r);
  // Forces a rebuild when `OnCreated` has already built the clips. The new rig must be in place
  // first, as procedural clips are made from it.
  built_ = false;
  BuildClips();
}

const std::string& Animator::CurrentState() const {
  static const std::string kNone;
  return state_ >= 0 ? controller.states[static_cast<std::size_t>(state_)].name : kNone;
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  Goal(goal).positionWeight = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  Goal(goal).rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::SetLookAtWeight(float weight) { lookAtWeight_ = std::clamp(weight, 0.0f, 1.0f); }

void Animator::OnCreated() { BuildClips(); }

void Animator::OnEnable() { GetWorld().Animation().Add(*this); }

void Animator::OnDisable() { GetWorld().Animation().Remove(*this); }

void Animator::BuildClips() {
  if (built_) return;
  built_ = true;
  stateClips_.clear();
  for (const AnimatorState& s : controller.states) {
    // A clip of that name in the controller wins over a procedural one.
    auto own = std::find_if(controller.clips.begin(), controller.clips.end(),
                            [&](const AnimationClip& c) { return c.name == s.clip; });
    stateClips_.push_back(own != controller.clips.end() ? *own : procedural_clips::Make(s.clip, rig));
  }
  transitionStates_.clear();
  for (const AnimatorTransition& t : controller.transitions)
    transitionStates_.push_back({t.from == "Any", controller.FindState(t.from), controller.FindState(t.to)});
  state_ = controller.FindState(controller.defaultState);
  // A default state that is not found falls back to the first state.
  if (state_ < 0 && !controller.states.empty()) state_ = 0;
  stateTime_ = 0;
  fromState_ = -1;
}

// Changes nothing, so triggers survive when another condition fails; `Take` uses them up. A
// transition from "Any" may interrupt a fade, while the others wait until it ends.
bool Animator::Holds(const AnimatorTransition& t, const TransitionStates& states) const {
  if (states.fromAny) {
    if (states.to == state_) return false;
  } else if (IsInTransition() || states.from != state_) {
    return false;
  }
  // The exit time is a fraction of the clip length: 0.9 of a 2 s clip opens at 1.8 s. `stateTime_`
  // is not wrapped, so 3 waits for three loops. A negative value means no wait.
  if (t.exitTime >= 0) {
    const AnimationClip& clip = stateClips_[static_cast<std::size_t>(state_)];
    if (clip.length > 0 && stateTime_ < t.exitTime * clip.length) return false;
  }
  for (const AnimatorCondition& c : t.conditions) {
    if (c.isTrigger ? !IsTriggerSet(c.parameter) : GetBool(c.parameter) != c.value) return false;
  }
  return true;
}

void Animator::Take(const AnimatorTransition& t, int to) {
  for (const AnimatorCondition& c : t.conditions)
    if (c.isTrigger) ConsumeTrigger(c.parameter);
  if (t.duration > 0) {
    // The old state keeps its clock, so its clip runs on during the fade. Interrupting a fade
    // drops the state it came from, and the new fade starts from the current state alone.
    fromState_ = state_;
    fromTime_ = stateTime_;
    fadeTime_ = 0;
    fadeDuration_ = t.duration;
  } else {
    // Also ends a fade that this transition interrupted.
    fromState_ = -1;
  }
  state_ = to;
  stateTime_ = 0;
}

void Animator::Evaluate(float deltaTime) {
  if (state_ < 0) return;
  const auto& transitions = controller.transitions;
  // The first transition that holds wins, so the order in the controller is the priority.
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    if (Holds(transitions[i], transitionStates_[i])) {
      Take(transitions[i], transitionStates_[i].to);
      break;
    }
  }
  // A trigger asking for the state that is already playing is used up, so that it cannot
  // fire much later, after some other transition.
  for (std::size_t i = 0; i < transitions.size(); ++i)
    if (transitionStates_[i].fromAny && transitionStates_[i].to == state_)
      for (const AnimatorCondition& c : transitions[i].conditions)
        if (c.isTrigger) ConsumeTrigger(c.parameter);
  auto& st = controller.states[static_cast<std::size_t>(state_)];
  stateTime_ += deltaTime * st.speed;
  if (fromState_ >= 0) {
    fromTime_ += deltaTime * controller.states[static_cast<std::size_t>(fromState_)].speed;
    // The fade runs on unscaled frame time: at speed 2, a step of 0.1 adds 0.2 to `stateTime_` but
    // 0.1 here.
    fadeTime_ += deltaTime;
    // Ending the fade before posing keeps the blend weight below 1.
    if (fadeTime_ >= fadeDuration_) fromState_ = -1;
  }
  const AnimationClip& clip = stateClips_[static_cast<std::size_t>(state_)];
  if (fromState_ >= 0) {
    const AnimationClip& from = stateClips_[static_cast<std::size_t>(fromState_)];
    // The old clip is written at full weight first, then the new one is blended over it; 0.05 s
    // into a 0.2 s fade its weight is 0.25. The reverse order would wipe out the new clip.
    from.Apply(from.ClipTime(fromTime_), Node());
    clip.Apply(clip.ClipTime(stateTime_), Node(), fadeTime_ / fadeDuration_);
  } else {
    clip.Apply(clip.ClipTime(stateTime_), Node());
  }
}

void Animator::RunIK() {
  // Gathered before the calls (a hook may add or remove components) into the kept list, taken
  // out while the hooks run so that an IK pass they start gathers its own.
  std::vector<Ref<Behaviour>> listeners = std::move(listeners_);
  listeners.clear();
  for (auto& c : Node().Components())
    if (Behaviour* b = c->AsBehaviour(); b && b != this) listeners.emplace_back(b);
  // Checked again right before each call, because an earlier hook may have disabled or destroyed a
  // later listener.
  for (auto& r : listeners)
    if (Behaviour* b = r.Get(); b && b->IsActiveAndEnabled() && !b->IsMarkedForDestruction())
      GetWorld().RunHook(*b, "OnAnimatorIK", [b] { b->OnAnimatorIK(0); });
  listeners.clear();
  listeners_ = std::move(listeners);
  // A hook may have disabled this animator. The goals are read only after the hooks, so what they
  // set counts in the same frame.
  if (!IsActiveAndEnabled()) return;
  SolveHand(Goal(AvatarIKGoal::RightHand), rig.rightUpperArm.Get(), rig.rightLowerArm.Get(),
            rig.rightHand.Get());
  SolveHand(Goal(AvatarIKGoal::LeftHand), rig.leftUpperArm.Get(), rig.leftLowerArm.Get(),
            rig.leftHand.Get());
  if (SceneNode* head = rig.head.Get(); head && lookAtWeight_ > 0) {
    const Vec3 to = lookAtPosition_ - head->Position();
    // A point at the head itself gives no direction, and normalizing a zero vector would give NaN.
    if (glm::length(to) > 1e-5f) {
      const Quat look = glm::quatLookAtLH(glm::normalize(to), Vec3(0, 1, 0));
      head->SetRotation(glm::slerp(head->Rotation(), look, lookAtWeight_));
    }
  }
}

void Animator::SolveHand(const IKGoal& goal, SceneNode* upper, SceneNode* lower, SceneNode* hand) {
  if (!upper || !lower || !hand) return;
  if (goal.positionWeight > 0) {
    // Weight 0.5 aims halfway between the animated hand and the goal.
    const Vec3 target = glm::mix(hand->Position(), goal.position, goal.positionWeight);
    SolveTwoBoneIK(*upper, *lower, *hand, target);
  }
  // Done after the arm is solved, so the blend starts from the rotation the hand has then.
  if (goal.rotationWeight > 0)
    hand->SetRotation(glm::slerp(hand->Rotation(), goal.rotation, goal.rotationWeight));
}
