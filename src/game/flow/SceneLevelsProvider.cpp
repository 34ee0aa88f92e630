#include "game/flow/SceneLevelsProvider.h"

#include <memory>
#include <string>

#include "core/Scene.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"

void SceneLevelsProvider::Describe(TypeBuilder<SceneLevelsProvider>& b) {
  b.Field("activateNewScene", &SceneLevelsProvider::activateNewScene);
}

int SceneLevelsProvider::LevelsCount() const {
  const int packaged = GetWorld().Scenes().PackagedCount();
  return packaged > 0 ? packaged - 1 : 0;
}

bool SceneLevelsProvider::IsLevelScene(int packagedIndex) const {
  // Position 0 is the main scene: loading it again beside itself would duplicate the game.
  return packagedIndex >= 1 && packagedIndex < GetWorld().Scenes().PackagedCount();
}

void SceneLevelsProvider::RefuseIndex(int number) {
  GetWorld().GetServices().Log().Error("SceneLevelsProvider: no level scene for level index " +
                                           std::to_string(number) + " (" +
                                           std::to_string(LevelsCount()) + " level scenes packaged)",
                                       this);
}

void SceneLevelsProvider::LoadLevel(int number) {
  if (!IsLevelScene(number + 1)) {
    RefuseIndex(number);
    return;
  }
  StartRoutine(LoadLevelCor(number));
}

void SceneLevelsProvider::Reload() {
  if (!IsLevelScene(currentScene)) {
    GetWorld().GetServices().Log().Error("SceneLevelsProvider: no level scene loaded yet to reload",
                                         this);
    return;
  }
  StartRoutine(ReloadLevelCor());
}

Routine SceneLevelsProvider::LoadLevelCor(int number) {
  co_await UnloadScenes(1);
  currentScene = number + 1;
  bool loaded = false;
  co_await Load(&loaded);
  if (!loaded) co_return;  // the scene manager has logged why; a failed load is not reported as done
  co_await NextFrame{};
  OnLevelLoaded.Invoke();
}

Routine SceneLevelsProvider::ReloadLevelCor() {
  co_await Unload();
  bool loaded = false;
  co_await Load(&loaded);
  if (!loaded) co_return;
  co_await NextFrame{};
  OnLevelLoaded.Invoke();
}

Routine SceneLevelsProvider::Load(bool* loaded) {
  SceneManager& scenes = GetWorld().Scenes();
  std::shared_ptr<AsyncOperation> op = scenes.LoadSceneAsync(currentScene);
  if (!op->IsDone()) co_await op->Wait();
  *loaded = op->Succeeded();
  if (*loaded && activateNewScene) {
    if (Scene* level = scenes.GetLoadedAt(1)) scenes.SetActiveScene(*level);
  }
}

Routine SceneLevelsProvider::Unload() {
  if (currentScene <= 0) co_return;
  std::shared_ptr<AsyncOperation> op = GetWorld().Scenes().UnloadSceneAsync(currentScene);
  if (!op->IsDone()) co_await op->Wait();
}

Routine SceneLevelsProvider::UnloadScenes(int startFrom) {
  SceneManager& scenes = GetWorld().Scenes();
  int i = startFrom;
  while (i < scenes.LoadedCount()) {
    const int before = scenes.LoadedCount();
    std::shared_ptr<AsyncOperation> op = scenes.UnloadSceneAsync(scenes.GetLoadedAt(i));
    if (!op->IsDone()) co_await op->Wait();
    // The scenes above an unloaded one move down a position, so the next one to go is at the
    // same position. Only an unload that left the list as it was moves on, so the loop ends.
    if (scenes.LoadedCount() >= before) ++i;
  }
}
