#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/CoreCameraTypes.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/ui/CoreUiTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelsController.h"
#include "game/persistence/PersistenceTypes.h"
#include "game/persistence/SLS.h"
#include "support/WorldFixture.h"

/// A world with the flow, persistence and UI types registered and a main scene from
/// tests/data/flow (or one of its sub-folders) loaded; `log` collects the recorded events.
class FlowFixture : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterFlowTypes(world->Types());
    RegisterPersistenceTypes(world->Types());
    RegisterCoreUiTypes(world->Types());
    RegisterCoreCameraTypes(world->Types());
    world->GetServices().Log().SetEcho(false);
  }

  /// Reads the packaged list of `dir` and loads `mainFile` of it now; "" loads packaged scene 0.
  void LoadMain(const std::string& mainFile, const std::string& dir = "flow") {
    SceneManager& scenes = world->Scenes();
    ASSERT_EQ(scenes.LoadPackagedList(std::string(ROLLRUN_TEST_DATA_DIR) + "/" + dir), "");
    LoadResult<Scene> main = mainFile.empty() ? scenes.LoadSceneNow(0) : scenes.LoadSceneFileNow(mainFile);
    ASSERT_TRUE(main) << main.error;
  }

  /// Frame 1 runs the first frames, frame 2 the game controller's start-up step.
  void StartUp() { Frame(2); }

  /// Steps until `done` holds, at most `maxFrames` frames; false when it never did.
  template <class Pred>
  bool FrameUntil(Pred done, int maxFrames = 60) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    return done();
  }

  std::uint64_t FrameNo() const { return world->GetTime().FrameCount(); }

  /// Name of the registered level state's node, or "none".
  static std::string LevelStateName() {
    LevelController* lc = LevelController::Instance.Get();
    return lc ? lc->Node().Name() : "none";
  }

  /// Records the game controller's and the levels controller's events into `log`; the levels
  /// controller's events note which level state is registered at that moment.
  void RecordFlowEvents() {
    GameC& game = *GameC::Instance;
    game.OnInitComplite.Subscribe([this] { log.push_back("OnInitComplite@" + std::to_string(FrameNo())); });
    game.OnLevelStart.Subscribe([this](int n) { log.push_back("OnLevelStart(" + std::to_string(n) + ")"); });
    game.OnLevelEnd.Subscribe([this](bool w) { log.push_back("OnLevelEnd(" + std::to_string(w) + ")"); });
    LevelsController& levels = *LevelsController::Instance;
    levels.OnLevelLoadingStart.Subscribe([this] { log.push_back("OnLevelLoadingStart " + LevelStateName()); });
    levels.OnLevelLoaded.Subscribe([this] { log.push_back("OnLevelLoaded " + LevelStateName()); });
  }

  /// An `OnLevelStart` listener behind the levels controller (subscribe after frame 1).
  void RecordLateLevelStart() {
    GameC::Instance->OnLevelStart.Subscribe([this](int) { log.push_back("late OnLevelStart"); });
  }

  static void SetStoredLevel(int n) { SLS::Data().Game.Level.SetValue(n); }
  static int StoredLevel() { return SLS::Data().Game.Level.Value(); }

  std::vector<std::string> ScreenKeys() const {
    std::vector<std::string> keys;
    for (auto& r : world->GetServices().Screen().Records()) keys.push_back(r.key);
    return keys;
  }
};
