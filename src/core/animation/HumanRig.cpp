/*
 * Decodes a character rig from a JSON object of optional joint references, filling a local rig
 * first and handing it over only when the whole object was read without error.
 */
#include "core/animation/HumanRig.h"

#include "core/data/ObjectReader.h"

bool FieldCodec<HumanRig>::Decode(const nlohmann::json& j, HumanRig& out, const FieldContext& ctx,
                                  FieldError& err) {
  HumanRig rig;
  ObjectReader r(j, ctx, err,
                 {"hips", "spine", "head", "leftUpperArm", "leftLowerArm", "leftHand",
                  "rightUpperArm", "rightLowerArm", "rightHand", "leftUpperLeg", "leftLowerLeg",
                  "rightUpperLeg", "rightLowerLeg"});
  r.Optional("hips", rig.hips).Optional("spine", rig.spine).Optional("head", rig.head);
  r.Optional("leftUpperArm", rig.leftUpperArm)
      .Optional("leftLowerArm", rig.leftLowerArm)
      .Optional("leftHand", rig.leftHand);
  r.Optional("rightUpperArm", rig.rightUpperArm)
      .Optional("rightLowerArm", rig.rightLowerArm)
      .Optional("rightHand", rig.rightHand);
  r.Optional("leftUpperLeg", rig.leftUpperLeg)
      .Optional("leftLowerLeg", rig.leftLowerLeg)
      .Optional("rightUpperLeg", rig.rightUpperLeg)
      .Optional("rightLowerLeg", rig.rightLowerLeg);
  // One check covers the reads above, because they all go through the same reader. On failure
  // `out` keeps the joints it had.
  if (!r.Ok()) return false;
  out = std::move(rig);
  return true;
}
