/*
 * Builds keyframed clips from pose formulas. Make finds a recipe by name, samples its pose
 * function at even time steps and turns the samples into a rotation track for each joint the rig
 * has, plus a position track for the hips. Pose functions return offsets only: a joint's current
 * rotation becomes its track's base, while the hips' current position is added into the keys. The
 * joints must therefore stand in their bind pose when Make is called.
 */
#include "core/animation/ProceduralClips.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/SceneNode.h"

namespace procedural_clips {
namespace {
constexpr float kTau = 6.2831853f;

// The order must match kMembers in JointNode, because the same number indexes that table and
// Delta::euler. kJointCount stays last so that it equals the number of joints.
enum Joint { Hips, Spine, Head, LUpperArm, LLowerArm, LHand, RUpperArm, RLowerArm, RHand,
             LUpperLeg, LLowerLeg, RUpperLeg, RLowerLeg, kJointCount };

// A pose relative to the bind pose: Euler degrees per joint and the hips' offset (in the hips'
// parent space). Positive X swings a hanging limb back and tips the spine forward; negative Z
// lifts the left arm sideways, positive Z the right one.
struct Delta {
  std::array<Vec3, kJointCount> euler{};
  Vec3 hipsOffset{0.0f};
};

const Ref<SceneNode>& JointNode(const HumanRig& rig, int j) {
  static const std::array<Ref<SceneNode> HumanRig::*, kJointCount> kMembers = {
      &HumanRig::hips, &HumanRig::spine, &HumanRig::head,
      &HumanRig::leftUpperArm, &HumanRig::leftLowerArm, &HumanRig::leftHand,
      &HumanRig::rightUpperArm, &HumanRig::rightLowerArm, &HumanRig::rightHand,
      &HumanRig::leftUpperLeg, &HumanRig::leftLowerLeg, &HumanRig::rightUpperLeg,
      &HumanRig::rightLowerLeg};
  return rig.*kMembers[static_cast<std::size_t>(j)];
}

Delta Idle(float t) {
  Delta d;
  // One period lasts 2 seconds, the recipe's length, so the last pose meets the first and the loop
  // does not jump.
  const float s = std::sin(kTau * t / 2.0f);
  d.euler[Spine].x = 2.0f * s;
  d.euler[Head].x = -1.5f * s;
  d.euler[LUpperArm] = Vec3(0, 0, -7.0f - 2.0f * s);
  d.euler[RUpperArm] = Vec3(0, 0, 7.0f + 2.0f * s);
  d.euler[LLowerArm].x = d.euler[RLowerArm].x = -12.0f;
  d.hipsOffset.y = 0.008f * s;
  return d;
}

Delta Run(float t) {
  Delta d;
  const float w = kTau * t / 0.6f;
  const float s = std::sin(w);
  d.euler[Spine].x = 10.0f;
  d.euler[Head].x = -6.0f;
  d.euler[LUpperLeg].x = -35.0f * s;
  d.euler[RUpperLeg].x = 35.0f * s;
  // The knee bends between 20 and 60 degrees: at s = 1, with the left thigh at -35, it is 20, and
  // at s = -1 it is 60. The right leg uses the opposite sign and so runs half a stride apart.
  d.euler[LLowerLeg].x = 20.0f + 40.0f * (1.0f - s) * 0.5f;
  d.euler[RLowerLeg].x = 20.0f + 40.0f * (1.0f + s) * 0.5f;
  d.euler[LUpperArm] = Vec3(30.0f * s, 0, -6.0f);
  d.euler[RUpperArm] = Vec3(-30.0f * s, 0, 6.0f);
  d.euler[LLowerArm].x = d.euler[RLowerArm].x = -70.0f;
  // Twice the stride's frequency, so the hips rise and sink once for each leg's step.
  d.hipsOffset.y = 0.04f * std::cos(2.0f * w);
  return d;
}

Delta Dance(float t) {
  Delta d;
  const float w = kTau * t;
  const float s = std::sin(w);
  const float s2 = std::sin(2.0f * w);
  d.euler[Hips].z = 8.0f * s;
  d.euler[Spine].z = -10.0f * s;
  d.euler[Head].z = 10.0f * s2;
  d.euler[LUpperArm].z = -155.0f + 15.0f * s2;
  d.euler[RUpperArm].z = 155.0f - 15.0f * s2;
  d.euler[LLowerArm].x = d.euler[RLowerArm].x = -25.0f;
  // Cutting off the negative half lets the legs take turns: the left one lifts in the first half
  // of the cycle, the right one in the second.
  d.euler[LUpperLeg].x = -20.0f * std::max(0.0f, s);
  d.euler[RUpperLeg].x = -20.0f * std::max(0.0f, -s);
  d.euler[LLowerLeg].x = 40.0f * std::max(0.0f, s);
  d.euler[RLowerLeg].x = 40.0f * std::max(0.0f, -s);
  d.hipsOffset.y = 0.06f * std::fabs(s);
  return d;
}

Delta Fall(float t) {
  Delta d;
  float k = std::clamp(t / 0.9f, 0.0f, 1.0f);
  // Smoothstep eases the fall in and out and leaves 0 and 1 as they are: at t = 0.225, k goes from
  // 0.25 to about 0.156.
  k = k * k * (3.0f - 2.0f * k);
  d.euler[Hips].x = 80.0f * k;
  d.euler[Head].x = -25.0f * k;
  d.euler[LUpperArm] = Vec3(-150.0f * k, 0, -10.0f * k);
  d.euler[RUpperArm] = Vec3(-150.0f * k, 0, 10.0f * k);
  d.euler[LLowerArm].x = d.euler[RLowerArm].x = -10.0f * k;
  d.hipsOffset = Vec3(0, -0.7f * k, 0.3f * k);
  return d;
}

struct ClipRecipe {
  std::string_view name;
  float length;
  bool loop;
  int samples;
  Delta (*pose)(float);
};

// The lengths repeat the periods written into the pose functions, so change both together;
// otherwise a loop jumps or the fall is cut short.
constexpr ClipRecipe kRecipes[] = {
    {"idle", 2.0f, true, 16, &Idle},
    {"run", 0.6f, true, 24, &Run},
    {"dance", 1.0f, true, 24, &Dance},
    {"fall", 0.9f, false, 18, &Fall},
};

const ClipRecipe* Find(std::string_view name) {
  for (const ClipRecipe& s : kRecipes)
    if (s.name == name) return &s;
  return nullptr;
}
}  // namespace

bool Has(std::string_view name) { return Find(name) != nullptr; }

AnimationClip Make(std::string_view name, const HumanRig& rig) {
  AnimationClip clip;
  clip.name = std::string(name);
  const ClipRecipe* recipe = Find(name);
  if (!recipe) return clip;
  clip.length = recipe->length;
  clip.loop = recipe->loop;
  std::vector<Delta> poses;
  // Counts up to and including `samples` to get a key at the very end: 16 samples give 17 poses,
  // 0.125 seconds apart for "idle". The key times below use the same formula and index.
  for (int i = 0; i <= recipe->samples; ++i)
    poses.push_back(recipe->pose(recipe->length * static_cast<float>(i) / recipe->samples));
  auto time = [&](int i) { return recipe->length * static_cast<float>(i) / recipe->samples; };
  for (int j = 0; j < kJointCount; ++j) {
    SceneNode* node = JointNode(rig, j).Get();
    if (!node) continue;
    const Ref<SceneNode> ref(node);
    ClipTrack rot;
    rot.target = ref;
    rot.hasTarget = true;
    rot.property = ClipProperty::Rotation;
    rot.base = node->LocalRotation();
    for (int i = 0; i <= recipe->samples; ++i) rot.keys.push_back({time(i), poses[i].euler[j]});
    clip.tracks.push_back(std::move(rot));
    if (j != Hips) continue;
    ClipTrack pos;
    pos.target = ref;
    pos.hasTarget = true;
    pos.property = ClipProperty::Position;
    // This track is given no base, so the hips' own position has to be part of every key.
    for (int i = 0; i <= recipe->samples; ++i)
      pos.keys.push_back({time(i), node->LocalPosition() + poses[i].hipsOffset});
    clip.tracks.push_back(std::move(pos));
  }
  return clip;
}
}  // namespace procedural_clips
