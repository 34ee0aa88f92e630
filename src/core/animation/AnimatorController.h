#pragma once
#include <string>
#include <vector>

#include "core/animation/AnimationClip.h"
#include "core/data/FieldCodec.h"

/// One condition of a transition: a trigger that must be set (and is used up when the transition
/// is taken), or a bool parameter that must have a value.
struct AnimatorCondition {
  std::string parameter;
  bool isTrigger = false;
  bool value = true;  ///< the bool's wanted value
};

/// A way from one state to another: taken when every condition holds (and, with an exit time,
/// once a clip played once has run that fraction of its length); the poses cross-fade over
/// `duration` seconds.
struct AnimatorTransition {
  /// The state it leaves, or "Any" for every state but `to`.
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float duration = 0.2f;
  /// Fraction of the state's clip that must have played (0..1), or below 0 for none.
  float exitTime = -1.0f;
};

/// A state plays one clip: a clip of the controller's list or a procedural one ("idle", "run",
/// "dance", "fall") made for the animator's rig.
struct AnimatorState {
  std::string name;
  std::string clip;
  float speed = 1.0f;
};

/// The state machine of an animator, from scene data.
struct AnimatorController {
  /// The state entered first; the first state when not given.
  std::string defaultState;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::vector<AnimationClip> clips;

  /// Index of the state of this name, or -1.
  int FindState(const std::string& name) const;
};

/// Scene data: `{"defaultState": "Idle", "states": [{"name": "Run", "clip": "run", "speed": 1}],
/// "transitions": [{"from": "Any", "to": "Fall", "duration": 0.1, "conditions": [{"trigger": "Die"},
/// {"bool": "isRunning", "value": true}], "exitTime": 0.9}], "clips": [<AnimationClip>...]}`.
/// State names are unique; transitions, the default state and state clips must name what exists.
template <>
struct FieldCodec<AnimatorController> {
  static bool Decode(const nlohmann::json& j, AnimatorController& out, const FieldContext& ctx,
                     FieldError& err);
};
