/*
 * Fills the caller's type registry in a single pass, pairing each C++ component class with the
 * string it is registered under; the function keeps no state of its own.
 */
#include "game/run/RunTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/run/BonusRoller.h"
#include "game/run/BonusZone.h"
#include "game/run/BonusZoneHandler.h"
#include "game/run/BonusZoneVFX.h"
#include "game/run/CoinController.h"
#include "game/run/CoinMove.h"
#include "game/run/ItemController.h"
#include "game/run/LookWearer.h"
#include "game/run/PlayerAnimatorController.h"
#include "game/run/PlayerIKController.h"
#include "game/run/PlayerMovementController.h"
#include "game/run/RollerController.h"
#include "game/run/SwerveInputSystem.h"
#include "game/run/TrashContainer.h"

void RegisterRunTypes(TypeRegistry& types) {
  // The names are plain literals, not derived from the classes: renaming a class leaves its
  // registered string as it was, and a mistyped string still compiles. A new component needs its
  // own line here and its header included above.
  types.Register<SwerveInputSystem>("SwerveInputSystem");
  types.Register<PlayerMovementController>("PlayerMovementController");
  types.Register<RollerController>("RollerController");
  types.Register<ItemController>("ItemController");
  types.Register<TrashContainer>("TrashContainer");
  types.Register<BonusRoller>("BonusRoller");
  types.Register<CoinController>("CoinController");
  types.Register<CoinMove>("CoinMove");
  types.Register<BonusZoneHandler>("BonusZoneHandler");
  types.Register<BonusZone>("BonusZone");
  types.Register<BonusZoneVFX>("BonusZoneVFX");
  types.Register<PlayerAnimatorController>("PlayerAnimatorController");
  types.Register<LookWearer>("LookWearer");
  types.Register<PlayerIKController>("PlayerIKController");
}
