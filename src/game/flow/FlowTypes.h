#pragma once

class TypeRegistry;

/// Registers the game-flow behaviours for scene data: GameC, LevelsController,
/// TemplateLevelsProvider, CustomLevelsProvider, SceneLevelsProvider, LevelController, QAConsole.
void RegisterFlowTypes(TypeRegistry& types);
