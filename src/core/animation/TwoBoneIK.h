#pragma once
#include "core/Math.h"

class SceneNode;

/// Turns a two-bone chain so that its end reaches `target`: `upper` (shoulder) and `lower`
/// (elbow) are joints, `end` (hand) a node below `lower`. The elbow bends to the distance of the
/// target and the shoulder then aims the chain at it; out of reach the chain points straight at
/// it. A straight chain bends about the elbow's local X. Only the two joints' rotations change.
void SolveTwoBoneIK(SceneNode& upper, SceneNode& lower, const SceneNode& end, const Vec3& target);
