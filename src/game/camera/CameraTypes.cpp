/*
 * Binds each camera behaviour to the string by which scene data names it; the strings are separate
 * from the class names, so changing one here breaks the scenes that still use the old one.
 */
#include "game/camera/CameraTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/camera/CameraConstantWidth.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraLockXAxis.h"
#include "game/camera/CameraParallax.h"
#include "game/camera/LevelLook.h"
#include "game/camera/MiniSceneHelper.h"

void RegisterCameraTypes(TypeRegistry& types) {
  types.Register<CameraController>("CameraController");
  types.Register<CameraLockXAxis>("CameraLockXAxis");
  types.Register<CameraConstantWidth>("CameraConstantWidth");
  types.Register<CameraParallax>("CameraParallax");
  types.Register<MiniSceneHelper>("MiniSceneHelper");
  types.Register<LevelLook>("LevelLook");
}
