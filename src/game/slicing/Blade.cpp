/*
 * Supplies the blade's geometry in world space for whoever builds a cut from it, and ends the
 * level as lost when a node tagged "Player" enters the trigger.
 */
#include "game/slicing/Blade.h"

#include <limits>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "game/flow/LevelController.h"

void Blade::BeginNewSlice() {
  sliceID_ = GetWorld().GetRandom().Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

Vec3 Blade::Origin() const { return Node().TransformPoint(origin); }

Vec3 Blade::BladeDirection() const {
  // A zero direction yields a zero vector instead of a division by zero; (0, 0, -2) becomes (0, 0,
  // -1) before it is rotated.
  const float len = glm::length(direction);
  return len > 0.0f ? Node().Rotation() * (direction / len) : Vec3(0.0f);
}

Vec3 Blade::MoveDirection() const {
  const Vec3 moved = currentPosition - previousPosition;
  const float len = glm::length(moved);
  return len > 0.0f ? moved / len : Vec3(0.0f);
}

void Blade::Update() {
  // Must come before the next line, or both positions would be equal and MoveDirection() zero.
  previousPosition = currentPosition;
  currentPosition = Node().Position();
}

void Blade::OnTriggerEnter(Collider& other) {
  if (!other.Node().CompareTag("Player")) return;
  if (LevelController* level = LevelController::Instance.Get()) level->LevelEnd(false);
}

void Blade::Describe(TypeBuilder<Blade>& b) { b.Field("origin", &Blade::origin).Field("direction", &Blade::direction); }
