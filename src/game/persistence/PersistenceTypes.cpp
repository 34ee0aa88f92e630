/*
 * Makes the save and shop behaviours known to the type registry under their scene-data names.
 */
#include "game/persistence/PersistenceTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/persistence/SaveLoadSystem.h"
#include "game/persistence/ShopSystem.h"

void RegisterPersistenceTypes(TypeRegistry& types) {
  types.Register<SaveLoadSystem>("SaveLoadSystem");
  types.Register<ShopSystem>("ShopSystem");
}
