/*
 * Builds rotations from a viewing direction and moves loose items under the level's holder.
 */
#include "game/run/ItemPlacement.h"

#include <cmath>

#include "core/SceneNode.h"
#include "game/flow/LevelController.h"

Quat ItemPlacement::LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  // Written as a negated test so that a NaN length gives the identity too.
  if (!(len > 1e-6f)) return math::Identity();
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking along the up hint: keep the track's direction (+Z) as up, or +X when that fails too.
    r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

void ItemPlacement::HandToHolder(SceneNode& node) {
  LevelController* level = LevelController::Instance.Get();
  SceneNode* holder = level ? level->unparentObjectsHolder.Get() : nullptr;
  node.SetParent(holder, true);
}

// Down is parallel to the default up, so the +Z hint applies: right becomes +X and up becomes +Z.
void ItemPlacement::FaceDown(SceneNode& node) { node.SetRotation(LookRotation(Vec3(0, -1, 0))); }
