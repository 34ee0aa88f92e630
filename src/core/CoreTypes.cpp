#include "core/CoreTypes.h"

#include "core/animation/Animator.h"
#include "core/animation/ClipPlayer.h"
#include "core/data/TypeRegistry.h"
#include "core/physics/PhysicsTypes.h"
#include "core/render/RenderTypes.h"
#include "core/ui/CoreUiTypes.h"

void RegisterCoreTypes(TypeRegistry& types) {
  RegisterCoreUiTypes(types);
  types.Register<Animator>("Animator");
  types.Register<ClipPlayer>("ClipPlayer");
  RegisterPhysicsTypes(types);
  RegisterRenderTypes(types);
}
