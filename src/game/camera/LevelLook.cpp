#include "game/camera/LevelLook.h"

#include "core/camera/Camera.h"

void LevelLook::OnFirstFrame() {
  // The main camera lives in the main scene; a level without one (a test scene) keeps its default.
  if (Camera* cam = Camera::Main(GetWorld())) cam->SetBackgroundColor(skyColor);
}
