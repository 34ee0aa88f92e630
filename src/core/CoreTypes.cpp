/*
 * Fills the given registry with the engine's component types: UI, camera, physics and render types
 * through their own functions, the animation types and the colour change state directly by name.
 */
#include "core/CoreTypes.h"

#include "core/animation/Animator.h"
#include "core/animation/ClipPlayer.h"
#include "core/animation/ColorChangeState.h"
#include "core/camera/CoreCameraTypes.h"
#include "core/data/TypeRegistry.h"
#include "core/physics/PhysicsTypes.h"
#include "core/render/RenderTypes.h"
#include "core/ui/CoreUiTypes.h"

void RegisterCoreTypes(TypeRegistry& types) {
  RegisterCoreUiTypes(types);
  RegisterCoreCameraTypes(types);
  types.Register<Animator>("Animator");
  types.Register<ClipPlayer>("ClipPlayer");
  RegisterPhysicsTypes(types);
  RegisterRenderTypes(types);
  types.Register<ColorChangeState>("ColorChangeState");
}
