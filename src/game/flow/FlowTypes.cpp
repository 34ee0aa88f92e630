/*
 * Binds each flow behaviour to the string by which scene data names it. The three level providers
 * are registered side by side, so registration itself favours none of them and the scene's content
 * decides which one is present.
 */
#include "game/flow/FlowTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/flow/CustomLevelsProvider.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelsController.h"
#include "game/flow/QAConsole.h"
#include "game/flow/SceneLevelsProvider.h"
#include "game/flow/TemplateLevelsProvider.h"

void RegisterFlowTypes(TypeRegistry& types) {
  types.Register<GameC>("GameC");
  types.Register<LevelsController>("LevelsController");
  types.Register<TemplateLevelsProvider>("TemplateLevelsProvider");
  types.Register<CustomLevelsProvider>("CustomLevelsProvider");
  types.Register<SceneLevelsProvider>("SceneLevelsProvider");
  types.Register<LevelController>("LevelController");
  types.Register<QAConsole>("QAConsole");
}
