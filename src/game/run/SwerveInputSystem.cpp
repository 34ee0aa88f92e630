#include "game/run/SwerveInputSystem.h"

#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/input/Input.h"

void SwerveInputSystem::Describe(TypeBuilder<SwerveInputSystem>&) {}

void SwerveInputSystem::Update() {
  const Input& input = GetWorld().GetInput();
  const float x = input.PointerPosition().x;
  if (input.PointerDown()) {
    lastFrameFingerPosX = x;
    // A release in the same frame as the press (or just before it) never got its own frame to
    // clear the value, so the new press starts from rest here.
    moveFactorX = 0;
  } else if (input.PointerHeld()) {
    moveFactorX = x - lastFrameFingerPosX;
    lastFrameFingerPosX = x;
  } else if (input.PointerUp()) {
    moveFactorX = 0;
  }
}
