#include "game/run/SwerveInputSystem.h"

#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/input/Input.h"
#include "core/ui/Canvas.h"

void SwerveInputSystem::Describe(TypeBuilder<SwerveInputSystem>&) {}

void SwerveInputSystem::Update() {
  const World& world = GetWorld();
  const Input& input = world.GetInput();
  // The finger's position as a share of the screen's width, in pixels of the 720-wide design:
  // a swipe across the screen is the same swerve on every phone (at 720 px the divisor is
  // exactly 1, so nothing changes there). Positions are converted before they are subtracted,
  // so a replay that feeds the recorded design position scaled to another screen sees the
  // same motion.
  const float screenWidth = world.ScreenSize().x;
  const float perDesignPixel = screenWidth > 0 ? screenWidth / Canvas::kDesignResolution.x : 1.0f;
  const float x = input.PointerPosition().x / perDesignPixel;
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
