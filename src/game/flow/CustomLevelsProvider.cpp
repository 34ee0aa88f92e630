/*
 * Both calls raise completion before returning, so listeners have to be subscribed beforehand.
 */
#include "game/flow/CustomLevelsProvider.h"

#include "core/data/TypeBuilder.h"

void CustomLevelsProvider::Describe(TypeBuilder<CustomLevelsProvider>&) {}

void CustomLevelsProvider::LoadLevel(int) { OnLevelLoaded.Invoke(); }

void CustomLevelsProvider::Reload() { OnLevelLoaded.Invoke(); }
