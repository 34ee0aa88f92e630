#include "game/util/UtilTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/util/AutoDestroy.h"
#include "game/util/ObjectRotateControl.h"
#include "game/util/Spliter.h"

void RegisterUtilTypes(TypeRegistry& types) {
  types.Register<ObjectRotateControl>("ObjectRotateControl");
  types.Register<AutoDestroy>("AutoDestroy");
  types.Register<Spliter>("Spliter");
}
