/*
 * Fills one type registry by running the core registration first and then one function per game
 * area, all on the same registry; a new game area needs its call added here.
 */
#include "game/GameTypes.h"

#include "core/CoreTypes.h"
#include "game/camera/CameraTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/input/InputTypes.h"
#include "game/persistence/PersistenceTypes.h"
#include "game/run/RunTypes.h"
#include "game/slicing/SlicingTypes.h"
#include "game/ui/UiTypes.h"
#include "game/util/UtilTypes.h"

void RegisterGameTypes(TypeRegistry& types) {
  RegisterCoreTypes(types);
  RegisterPersistenceTypes(types);
  RegisterUtilTypes(types);
  RegisterFlowTypes(types);
  RegisterInputTypes(types);
  RegisterUiTypes(types);
  RegisterCameraTypes(types);
  RegisterRunTypes(types);
  RegisterSlicingTypes(types);
}
