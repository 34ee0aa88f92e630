#include "game/persistence/PersistenceTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/persistence/SaveLoadSystem.h"

void RegisterPersistenceTypes(TypeRegistry& types) { types.Register<SaveLoadSystem>("SaveLoadSystem"); }
