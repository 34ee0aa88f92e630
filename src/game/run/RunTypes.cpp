#include "game/run/RunTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/run/BonusZone.h"
#include "game/run/BonusZoneHandler.h"
#include "game/run/BonusZoneVFX.h"
#include "game/run/CoinController.h"
#include "game/run/CoinMove.h"
#include "game/run/PlayerIKController.h"

void RegisterRunTypes(TypeRegistry& types) {
  types.Register<CoinController>("CoinController");
  types.Register<CoinMove>("CoinMove");
  types.Register<BonusZoneHandler>("BonusZoneHandler");
  types.Register<BonusZone>("BonusZone");
  types.Register<BonusZoneVFX>("BonusZoneVFX");
  types.Register<PlayerIKController>("PlayerIKController");
}
