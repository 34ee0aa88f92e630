#include "game/flow/TemplateLevelsProvider.h"

#include <string>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"

void TemplateLevelsProvider::Describe(TypeBuilder<TemplateLevelsProvider>& b) {
  b.Field("levels", &TemplateLevelsProvider::levels);
}

void TemplateLevelsProvider::LoadLevel(int number) {
  // A refused index leaves the level on screen current, so a later Reload reloads it.
  if (number < 0 || number >= LevelsCount()) {
    Load(number);  // reports the refusal
    return;
  }
  currentLevelIndex = number;
  if (Load(number)) OnLevelLoaded.Invoke();
}

void TemplateLevelsProvider::Reload() {
  if (Load(currentLevelIndex)) OnLevelLoaded.Invoke();
}

bool TemplateLevelsProvider::Load(int index) {
  World& world = GetWorld();
  if (index < 0 || index >= LevelsCount()) {
    world.GetServices().Log().Error("TemplateLevelsProvider: no level template at index " +
                                        std::to_string(index) + " (levels holds " +
                                        std::to_string(LevelsCount()) + ")",
                                    this);
    return false;
  }
  // The old copy goes first: its level state is then only marked for destruction, so the new
  // copy's level state registers when it is created during the copy.
  if (SceneNode* old = currentLevel.Get()) world.Destroy(*old);
  currentLevel.Reset();
  // SceneManager writes its own error line when the template cannot be made.
  LoadResult<SceneNode> copy = world.Scenes().Instantiate(levels[index], world.ActiveScene());
  if (!copy) return false;
  currentLevel = copy.value;
  return true;
}
