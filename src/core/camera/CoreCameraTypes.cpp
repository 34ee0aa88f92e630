/*
 * Ties the camera classes to scene data, giving each its type name and Camera its field names.
 */
#include "core/camera/CoreCameraTypes.h"

#include "core/camera/Camera.h"
#include "core/camera/CameraBrain.h"
#include "core/camera/VirtualCamera.h"
#include "core/data/TypeRegistry.h"

void Camera::Describe(TypeBuilder<Camera>& b) {
  // These strings are the keys that scene data uses: changing one breaks existing scenes, while a
  // member can be renamed freely.
  b.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor);
}

void RegisterCoreCameraTypes(TypeRegistry& types) {
  types.Register<Camera>("Camera");
  types.Register<CameraBrain>("CameraBrain");
  types.Register<VirtualCamera>("VirtualCamera");
}
