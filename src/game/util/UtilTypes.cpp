/*
 * Registers five behaviour types with the type registry, each under a fixed name.
 */
#include "game/util/UtilTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/util/AnimationTester_Animator.h"
#include "game/util/AnimationTester_Legacy.h"
#include "game/util/AutoDestroy.h"
#include "game/util/ObjectRotateControl.h"
#include "game/util/Spliter.h"

// The names are separate strings, so renaming a class does not change the name it is registered
// under.
void RegisterUtilTypes(TypeRegistry& types) {
  types.Register<ObjectRotateControl>("ObjectRotateControl");
  types.Register<AutoDestroy>("AutoDestroy");
  types.Register<Spliter>("Spliter");
  types.Register<AnimationTester_Animator>("AnimationTester_Animator");
  types.Register<AnimationTester_Legacy>("AnimationTester_Legacy");
}
