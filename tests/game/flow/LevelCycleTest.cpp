#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "game/flow/SceneLevelsProvider.h"
#include "game/flow/TemplateLevelsProvider.h"
#include "game/persistence/SaveLoadSystem.h"

using ::testing::ElementsAre;

namespace {
class FlowLevelCycleTest : public FlowFixture {
 protected:
  TemplateLevelsProvider& Templates() {
    return *world->ActiveScene().FindRoot("Levels")->GetComponent<TemplateLevelsProvider>();
  }
  SceneLevelsProvider& ScenesProvider() {
    return *world->ActiveScene().FindRoot("Levels")->GetComponent<SceneLevelsProvider>();
  }
  int LevelSceneIndex() const {
    Scene* s = world->Scenes().GetLoadedAt(1);
    return s ? s->BuildIndex() : -1;
  }
  /// Runs `start` and then frames until the levels controller's `OnLevelLoaded`.
  template <class F>
  bool RunAndWaitLoaded(F start) {
    bool loaded = false;
    EventToken t = LevelsController::Instance->OnLevelLoaded.Subscribe([&] { loaded = true; });
    start();
    const bool ok = FrameUntil([&] { return loaded; });
    LevelsController::Instance->OnLevelLoaded.Unsubscribe(t);
    return ok;
  }
  /// Start-up, up to the first level's `OnLevelLoaded`.
  bool StartUpLoaded() {
    return RunAndWaitLoaded([this] { StartUp(); });
  }
  /// Starts the stored level `n` and waits for the levels controller's `OnLevelLoaded`.
  bool StartAndWait(int n) {
    return RunAndWaitLoaded([n] {
      SetStoredLevel(n);
      GameC::Instance->LoadLevel();
    });
  }
};

TEST_F(FlowLevelCycleTest, TemplateLevelStartRunsWithinTheLevelStartEvent) {
  LoadMain("main_template.json");
  RecordFlowEvents();
  bool first = true;
  GameC::Instance->OnLevelStart.Subscribe([&](int) {
    // Every start-up listener, the analytics one included, has run before the first level start.
    if (first) {
      EXPECT_THAT(ScreenKeys(), ElementsAre("Init", "StartLevel"));
    }
    first = false;
  });
  Frame();
  EXPECT_TRUE(log.empty()) << "nothing is announced on the controller's first frame";
  RecordLateLevelStart();
  Frame();
  // First run without saved data: level 0. The copy's level state is registered by the time the
  // load is reported, before the later level-start listeners run.
  EXPECT_THAT(log, ElementsAre("OnInitComplite@2", "OnLevelStart(0)", "OnLevelLoadingStart none",
                               "OnLevelLoaded Level0", "late OnLevelStart"));
  EXPECT_EQ(Templates().CurrentLevel()->Name(), "Level0");

  log.clear();
  GameC::Instance->NextLevel();
  EXPECT_EQ(StoredLevel(), 1);
  EXPECT_THAT(log, ElementsAre("OnLevelStart(1)", "OnLevelLoadingStart Level0", "OnLevelLoaded Level1",
                               "late OnLevelStart"));
  Frame(3);
  EXPECT_THAT(ScreenKeys(), ElementsAre("Init", "StartLevel", "StartLevel")) << "OnInitComplite came once";
}

TEST_F(FlowLevelCycleTest, CustomProviderPassesTheStoredNumberAndReportsAtOnce) {
  LoadMain("main_custom.json");
  SetStoredLevel(57);
  RecordFlowEvents();
  Frame();
  RecordLateLevelStart();
  Frame();
  EXPECT_THAT(log, ElementsAre("OnInitComplite@2", "OnLevelStart(57)", "OnLevelLoadingStart Level",
                               "OnLevelLoaded Level", "late OnLevelStart"));
  EXPECT_EQ(LevelsController::Instance->LevelsCount(), 0);
}

TEST_F(FlowLevelCycleTest, SceneLevelIsReportedFramesAfterItLoaded) {
  LoadMain("");
  RecordFlowEvents();
  Scene& main = world->ActiveScene();
  Frame();
  RecordLateLevelStart();
  Frame();
  EXPECT_THAT(log, ElementsAre("OnInitComplite@2", "OnLevelStart(0)", "OnLevelLoadingStart none",
                               "late OnLevelStart"));
  std::uint64_t sceneLoadedAt = 0, reportedAt = 0;
  LevelsController::Instance->OnLevelLoaded.Subscribe([&] { reportedAt = FrameNo(); });
  for (int i = 0; i < 30 && !reportedAt; ++i) {
    Frame();
    if (!sceneLoadedAt && world->Scenes().LoadedCount() == 2) sceneLoadedAt = FrameNo();
  }
  ASSERT_NE(reportedAt, 0u);
  EXPECT_GT(reportedAt, sceneLoadedAt);
  EXPECT_EQ(log.back(), "OnLevelLoaded Level");
  EXPECT_EQ(LevelSceneIndex(), 1);
  EXPECT_EQ(ScenesProvider().CurrentScene(), 1);
  EXPECT_EQ(&LevelController::Instance->Node().GetScene(), world->Scenes().GetLoadedAt(1));
  EXPECT_EQ(&world->ActiveScene(), &main) << "activateNewScene is off by default";

  // The next level replaces the level scene: the old one goes before the new one is loaded.
  log.clear();
  GameC::Instance->NextLevel();
  EXPECT_THAT(log, ElementsAre("OnLevelStart(1)", "OnLevelLoadingStart Level", "late OnLevelStart"));
  ASSERT_TRUE(FrameUntil([&] { return log.size() == 4; }));
  EXPECT_EQ(log.back(), "OnLevelLoaded Level");
  EXPECT_EQ(world->Scenes().LoadedCount(), 2);
  EXPECT_EQ(LevelSceneIndex(), 2);
  EXPECT_TRUE(LevelController::Instance.IsLive());
}

TEST_F(FlowLevelCycleTest, StoredLevelsWrapAroundTheTemplates) {
  LoadMain("main_template.json");
  StartUp();
  ASSERT_EQ(LevelsController::Instance->LevelsCount(), 10);
  const std::pair<int, const char*> table[] = {{0, "Level0"}, {1, "Level1"}, {5, "Level5"},
                                               {9, "Level9"}, {10, "Level0"}, {23, "Level3"}};
  for (auto [stored, expected] : table) {
    SetStoredLevel(stored);
    GameC::Instance->LoadLevel();
    EXPECT_EQ(Templates().CurrentLevel()->Name(), expected) << "stored level " << stored;
    Frame();
  }
}

TEST_F(FlowLevelCycleTest, StoredLevelsWrapAroundTheLevelScenes) {
  LoadMain("");
  ASSERT_TRUE(StartUpLoaded());
  ASSERT_EQ(LevelsController::Instance->LevelsCount(), 9);
  const std::pair<int, int> table[] = {{9, 1}, {13, 5}, {4, 5}};
  for (auto [stored, packaged] : table) {
    ASSERT_TRUE(StartAndWait(stored)) << "stored level " << stored;
    EXPECT_EQ(LevelSceneIndex(), packaged) << "stored level " << stored;
    EXPECT_EQ(world->Scenes().LoadedCount(), 2);
  }
}

TEST_F(FlowLevelCycleTest, EveryLevelSceneAboveTheMainSceneIsUnloaded) {
  LoadMain("");
  ASSERT_TRUE(StartUpLoaded());
  // Extra scenes beside the level (a tester's jump, say) stack up above the main scene.
  world->Scenes().LoadSceneAsync(3);
  world->Scenes().LoadSceneAsync(4);
  ASSERT_TRUE(FrameUntil([&] { return world->Scenes().LoadedCount() == 4; }));
  ASSERT_TRUE(StartAndWait(6));
  EXPECT_EQ(world->Scenes().LoadedCount(), 2);
  EXPECT_EQ(LevelSceneIndex(), 7);
}

TEST_F(FlowLevelCycleTest, LevelIndexWithoutLevelIsRefused) {
  // A negative stored level wraps to a negative index: no template and no level scene fits it
  // (packaged position 0 would be the main scene again).
  for (const char* main : {"main_template.json", ""}) {
    SCOPED_TRACE(main);
    world = std::make_unique<World>();
    SetUp();
    LoadMain(main);
    ASSERT_TRUE(StartUpLoaded());
    const std::string before = LevelStateName();
    const int loadedScenes = world->Scenes().LoadedCount();
    int loadedEvents = 0;
    LevelsController::Instance->OnLevelLoaded.Subscribe([&] { ++loadedEvents; });
    SetStoredLevel(-1);
    GameC::Instance->LoadLevel();
    Frame(10);
    EXPECT_EQ(loadedEvents, 0) << "a load that did not happen is not reported as done";
    EXPECT_EQ(world->GetServices().Log().Count(LogLevel::Error), 1u);
    EXPECT_EQ(LevelStateName(), before) << "the present level stays";
    EXPECT_EQ(world->Scenes().LoadedCount(), loadedScenes);
    if (std::string(main) == "main_template.json") {
      Templates().Reload();  // still reloads the level on screen
      EXPECT_EQ(loadedEvents, 1);
      Frame();
      EXPECT_EQ(LevelStateName(), before);
    }
  }
}

TEST_F(FlowLevelCycleTest, TemplateLevelChangeKeepsALiveRegisteredLevelState) {
  LoadMain("main_template.json");
  StartUp();
  Frame();
  Ref<LevelController> first = LevelController::Instance;
  Ref<SceneNode> firstRoot = Templates().CurrentLevel();
  ASSERT_TRUE(first.IsLive());

  GameC::Instance->NextLevel();
  // Within the frame both copies exist; the newcomer registered because the old one is only
  // marked for destruction.
  ASSERT_TRUE(first);
  EXPECT_FALSE(first.IsLive());
  EXPECT_EQ(LevelStateName(), "Level1");
  Frame();
  EXPECT_FALSE(first) << "the old copy is gone at the end of the frame";
  EXPECT_FALSE(firstRoot);
  ASSERT_TRUE(LevelController::Instance.IsLive());
  EXPECT_EQ(LevelStateName(), "Level1");

  // Restarting the same index gives a fresh copy, registered in the same way.
  Ref<LevelController> second = LevelController::Instance;
  GameC::Instance->RestartLevel();
  Frame();
  EXPECT_FALSE(second);
  ASSERT_TRUE(LevelController::Instance.IsLive());
  EXPECT_EQ(LevelStateName(), "Level1");
  std::vector<LevelController*> states;
  for (auto& root : world->ActiveScene().Roots()) root->GetComponentsInChildren(states, true);
  EXPECT_EQ(states.size(), 1u);
}

// A controller marked for destruction no longer holds the registration: the next one created
// takes over at once instead of the game being left without one at the end of the frame.
template <class C>
void CheckRegistrationSkipsDepartingInstance(World& world) {
  SceneNode& firstNode = world.CreateNode("First");
  C& first = firstNode.AddComponent<C>();
  ASSERT_EQ(C::Instance.Get(), &first);
  C& second = world.CreateNode("Second").AddComponent<C>();
  EXPECT_EQ(C::Instance.Get(), &first) << "a second one created while the first lives stays unregistered";
  world.Destroy(firstNode);
  C& third = world.CreateNode("Third").AddComponent<C>();
  EXPECT_EQ(C::Instance.Get(), &third);
  world.Step(1 / 60.0f);
  EXPECT_EQ(C::Instance.Get(), &third);
  (void)second;
}

TEST_F(FlowLevelCycleTest, RegistrationSkipsControllersOnTheirWayOut) {
  Node("Save").AddComponent<SaveLoadSystem>();  // the game controllers start a level later on
  CheckRegistrationSkipsDepartingInstance<GameC>(*world);
  CheckRegistrationSkipsDepartingInstance<LevelsController>(*world);
  CheckRegistrationSkipsDepartingInstance<LevelController>(*world);
}

TEST_F(FlowLevelCycleTest, WithoutProviderOnlyLoadingStartsAreAnnounced) {
  LoadMain("main_no_provider.json");
  const DebugLog& debug = world->GetServices().Log();
  ASSERT_EQ(debug.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(debug.Entries()[0].message, "Провайдер не выбран! Так это не работает");
  EXPECT_EQ(debug.Entries()[0].context, "Levels");
  RecordFlowEvents();
  StartUp();
  GameC::Instance->NextLevel();
  Frame(5);
  EXPECT_THAT(log, ElementsAre("OnInitComplite@2", "OnLevelStart(0)", "OnLevelLoadingStart none",
                               "OnLevelStart(1)", "OnLevelLoadingStart none"));
  EXPECT_EQ(LevelsController::Instance->LevelsCount(), 0);
  EXPECT_EQ(debug.Count(LogLevel::Warning), 1u) << "logged once, when the controller was created";
}
}  // namespace
