#pragma once
#include "core/Ref.h"
#include "core/data/FieldCodec.h"

class SceneNode;

/// The joints of a jointed character, each a scene node: hips, spine, head, two arms (upper arm,
/// forearm, and the hand at the forearm's end) and two legs (thigh and shin). Arms hang along
/// their node's −Y and bend at the elbow about its local X; legs the same at the knee. Any joint
/// may be left out; what animates or solves it is then skipped.
struct HumanRig {
  Ref<SceneNode> hips, spine, head;
  Ref<SceneNode> leftUpperArm, leftLowerArm, leftHand;
  Ref<SceneNode> rightUpperArm, rightLowerArm, rightHand;
  Ref<SceneNode> leftUpperLeg, leftLowerLeg, rightUpperLeg, rightLowerLeg;
};

/// Scene data of a rig: an object of node references named after the members
/// (`{"hips": {"ref": "Body/Hips"}, "spine": ..., "leftUpperArm": ..., ...}`).
template <>
struct FieldCodec<HumanRig> {
  static bool Decode(const nlohmann::json& j, HumanRig& out, const FieldContext& ctx,
                     FieldError& err);
};
