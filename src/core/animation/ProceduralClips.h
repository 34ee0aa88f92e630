#pragma once
#include <string_view>

#include "core/animation/AnimationClip.h"
#include "core/animation/HumanRig.h"

/// Clips made in code for a `HumanRig`: "idle" (breathing, looped), "run" (looped stride with
/// arm swing), "dance" (looped, arms up, swaying hips) and "fall" (once: pitches forward to the
/// ground and stays). Each keys every joint the rig has, relative to the pose the joints hold
/// when the clip is made (their bind pose), so any of them can follow any other.
namespace procedural_clips {
/// True for the names above.
bool Has(std::string_view name);
/// The clip `name` bound to the rig's joints; an empty clip for other names.
AnimationClip Make(std::string_view name, const HumanRig& rig);
}  // namespace procedural_clips
