/*
 * Exercises the scene manager's packaged list and its immediate and asynchronous loads and
 * unloads. Requests return an operation object; the tests step frames until it is done and then
 * read its success flag, error and scene. The fixture loads the list first, since the tests ask
 * for scenes by index. Object, scene and behaviour counts show when nodes and hooks appear, and
 * that failed loads leave nothing behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Scene.h"
#include "core/data/SceneDataTypes.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "support/WorldFixture.h"

namespace {
std::string SceneManagerDataDir() { return std::string(ROLLRUN_TEST_DATA_DIR) + "/scenedata"; }

// Packaged list of the test data (scenedata/scenes.json).
constexpr int kNested = 0;
// Index 1 has no constant here; the list holds five scenes, 0 to 4.
constexpr int kLevel = 2;
constexpr int kBroken = 3;
constexpr int kEmpty = 4;

class SceneManagerTest : public WorldFixture {
 protected:
  // Types and list must both be ready before a load. LoadPackagedList returns an error text, so an
  // empty string is success, and the assertion stops a test whose indices would mean nothing.
  void SetUp() override {
    RegisterSdTypes(world->Types());
    world->GetServices().Log().SetEcho(false);
    ASSERT_EQ(Scenes().LoadPackagedList(SceneManagerDataDir()), "");
  }
  SceneManager& Scenes() { return world->Scenes(); }
  /// Steps until the operation is done; returns the number of frames it took.
  int RunUntilDone(const std::shared_ptr<AsyncOperation>& op, int limit = 50) {
    int frames = 0;
    // The limit keeps a stuck operation from hanging the test, so callers still have to check the
    // result. An operation that is already done gives 0 frames.
    while (!op->IsDone() && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }
};

// A coroutine with reference parameters: the objects must outlive its suspension. The op reference
// hands the operation back to the test, and resumedAt stays 0 until the wait is over.
Routine LoadThenNote(SceneManager& scenes, int index, std::shared_ptr<AsyncOperation>& op,
                     const Time& clock, std::uint64_t& resumedAt) {
  op = scenes.LoadSceneAsync(index);
  co_await op->Wait();
  resumedAt = clock.FrameCount();
}
}  // namespace

TEST_F(SceneManagerTest, ReadsThePackagedList) {
  EXPECT_EQ(Scenes().PackagedCount(), 5);
  EXPECT_EQ(Scenes().PackagedPath(kLevel), "scenes/level.json");
  // An index out of range gives an empty path rather than an error.
  EXPECT_EQ(Scenes().PackagedPath(99), "");
  EXPECT_EQ(Scenes().LoadedCount(), 0);
  EXPECT_EQ(Scenes().GetLoadedAt(0), nullptr);
}

TEST_F(SceneManagerTest, BadPackagedListsGiveOneLineAndAnEmptyList) {
  const std::string lists = SceneManagerDataDir() + "/lists";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {lists + "/missing", lists + "/missing/scenes.json: cannot open file"},
      {lists + "/empty", lists + "/empty/scenes.json: /scenes: expected a non-empty list of scene files, got []"},
      {lists + "/escape",
       lists + "/escape/scenes.json: /scenes/0: path \"../../outside.json\" leaves the data directory"},
      {lists + "/absolute", lists + "/absolute/scenes.json: /scenes/0: absolute path \"/etc/hostname\" not "
                                    "allowed: paths are relative to the data directory"},
      {lists + "/absent", lists + "/absent/scenes.json: /scenes/0: cannot open " + lists + "/absent/scenes/none.json"},
  };
  // SetUp has already loaded a good list of five, so a count of 0 shows that a failing load also
  // drops the previous list.
  for (auto& [dir, error] : cases) {
    EXPECT_EQ(Scenes().LoadPackagedList(dir), error);
    EXPECT_EQ(Scenes().PackagedCount(), 0) << dir;
  }
}

TEST_F(SceneManagerTest, LoadNowMakesTheFirstSceneActiveAndAsyncLoadsStayBeside) {
  auto main = Scenes().LoadSceneNow(kNested);
  ASSERT_TRUE(main) << main.error;
  // No scene was active by choice before this, so the first loaded one takes the role.
  EXPECT_EQ(&world->ActiveScene(), main.value);
  EXPECT_EQ(main->BuildIndex(), kNested);
  EXPECT_EQ(main->Path(), "scenes/nested.json");
  EXPECT_TRUE(main->IsLoaded());

  auto op = Scenes().LoadSceneAsync(kLevel);
  RunUntilDone(op);
  ASSERT_TRUE(op->Succeeded()) << op->Error();
  EXPECT_EQ(Scenes().LoadedCount(), 2);
  EXPECT_EQ(Scenes().GetLoadedAt(0), main.value);
  EXPECT_EQ(Scenes().GetLoadedAt(1), op->GetScene());
  EXPECT_EQ(&world->ActiveScene(), main.value);  // additive loads leave the active scene alone
  EXPECT_TRUE(Scenes().SetActiveScene(*op->GetScene()));
  EXPECT_EQ(&world->ActiveScene(), op->GetScene());
  // The persistent scene is refused as active scene, and the call reports it by returning false.
  EXPECT_FALSE(Scenes().SetActiveScene(world->PersistentScene()));
}

TEST_F(SceneManagerTest, AsyncLoadIsSpreadOverFramesAndCreatesOnlyOnceValuesAreSet) {
  // Two nodes per frame splits the level's five nodes over three frames.
  Scenes().SetNodesPerFrame(2);
  const std::size_t objects = world->LiveObjectCount();
  auto op = Scenes().LoadSceneAsync(kLevel);
  EXPECT_FALSE(op->IsDone());
  std::vector<std::size_t> made;
  // Read before the first frame, so that the loop can check that progress never falls from one
  // frame to the next.
  float lastProgress = op->Progress();
  int frames = 0;
  while (!op->IsDone() && frames < 20) {
    Frame();
    ++frames;
    EXPECT_GE(op->Progress(), lastProgress);
    lastProgress = op->Progress();
    // Leaves before the checks below, which hold only while the load is running: the finishing
    // frame creates the behaviours and adds the scene.
    if (op->IsDone()) break;
    made.push_back(world->LiveObjectCount() - objects);
    EXPECT_EQ(world->BehaviourCount(), 0u);  // no created hook before the last step
    EXPECT_EQ(Scenes().LoadedCount(), 0);
  }
  // Read, then 2 + 2 + 1 nodes, then values and hooks.
  EXPECT_EQ(frames, 5);
  // Four entries for five frames, since the last frame left the loop early. The first is 0 because
  // reading the file makes no nodes.
  EXPECT_EQ(made, (std::vector<std::size_t>{0, 2, 4, 5}));
  ASSERT_TRUE(op->Succeeded()) << op->Error();
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  Scene* s = op->GetScene();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsLoaded());
  EXPECT_EQ(s->BuildIndex(), kLevel);
  auto* probe = s->FindRoot("L0")->GetComponent<SdProbe>();
  EXPECT_EQ(probe->created, 1);
  EXPECT_TRUE(probe->sawTarget);
  // The buddy's loaded value as seen from the hook, so values were set before hooks in the
  // asynchronous path too.
  EXPECT_EQ(probe->sawBuddyValue, 4);
}

TEST_F(SceneManagerTest, EmptySceneStillTakesMoreThanOneFrame) {
  auto op = Scenes().LoadSceneAsync(kEmpty);
  EXPECT_GE(RunUntilDone(op), 2);
  EXPECT_TRUE(op->Succeeded());
}

TEST_F(SceneManagerTest, RoutineWaitsForTheLoadAndResumesAfterIt) {
  auto main = Scenes().LoadSceneNow(kNested);
  ASSERT_TRUE(main);
  auto& host = main->CreateRoot("Host").AddComponent<TestHost>();
  std::shared_ptr<AsyncOperation> op;
  std::uint64_t resumedAt = 0;
  host.StartRoutine(LoadThenNote(Scenes(), kLevel, op, world->GetTime(), resumedAt));
  // Already set without a frame having run: StartRoutine runs the routine up to its first wait.
  ASSERT_TRUE(op);
  std::uint64_t doneAt = 0;
  // Zero stands for "not yet" in both counters, so the loop ends once the routine has written a
  // frame number.
  for (int i = 0; i < 20 && !resumedAt; ++i) {
    Frame();
    if (op->IsDone() && !doneAt) doneAt = world->GetTime().FrameCount();
  }
  EXPECT_TRUE(op->Succeeded());
  // Strictly greater: the routine goes on in a later frame than the one in which the load
  // finished.
  EXPECT_GT(resumedAt, doneAt);
}

TEST_F(SceneManagerTest, UnloadFreesTheNodesButNodesMovedToThePersistentSceneSurvive) {
  auto main = Scenes().LoadSceneNow(kNested);
  ASSERT_TRUE(main);
  auto load = Scenes().LoadSceneAsync(kLevel);
  RunUntilDone(load);
  Scene* level = load->GetScene();
  ASSERT_NE(level, nullptr);
  // Refs, unlike raw pointers, can be tested after their object is gone, so these two show whether
  // the unload destroyed it. The raw pointer to L0 is needed just for the move below.
  Ref<SceneNode> l1(level->FindRoot("L1"));
  Ref<SdMarker> marker(l1->GetComponent<SdMarker>());
  SceneNode* keep = level->FindRoot("L0");
  Ref<SceneNode> kept(keep);
  // Must come before the unload is requested, as it takes the node out of the scene about to be
  // freed.
  world->DontDestroyOnLoad(*keep);

  auto unload = Scenes().UnloadSceneAsync(*level);
  // The request alone frees nothing yet; the work is done in the next frame.
  EXPECT_FALSE(unload->IsDone());
  // Asking by index while the unload by scene is pending returns the same operation, not a second
  // one or an error.
  EXPECT_EQ(Scenes().UnloadSceneAsync(kLevel), unload);  // same scene asked again
  Frame();
  ASSERT_TRUE(unload->Succeeded()) << unload->Error();
  EXPECT_FALSE(l1);
  EXPECT_FALSE(marker);
  // The finished load stops handing out its scene once that scene is unloaded, so a kept operation
  // does not yield a dangling pointer.
  EXPECT_EQ(load->GetScene(), nullptr);
  EXPECT_EQ(Scenes().LoadedCount(), 1);
  EXPECT_EQ(Scenes().GetLoadedAt(0), main.value);
  ASSERT_TRUE(kept);
  EXPECT_EQ(&kept->GetScene(), &world->PersistentScene());
  EXPECT_FALSE(kept->GetComponent<SdProbe>()->target);  // it pointed into the unloaded scene
}

TEST_F(SceneManagerTest, UnloadByPackagedIndexAndOfTheActiveScene) {
  auto a = Scenes().LoadSceneNow(kNested);
  auto b = Scenes().LoadSceneNow(kLevel);
  ASSERT_TRUE(a && b);
  // The first load holds the active role, so unloading it below forces the role to move.
  ASSERT_EQ(&world->ActiveScene(), a.value);
  auto op = Scenes().UnloadSceneAsync(kNested);
  Frame();
  ASSERT_TRUE(op->Succeeded()) << op->Error();
  EXPECT_EQ(Scenes().LoadedCount(), 1);
  EXPECT_EQ(Scenes().GetLoadedAt(0), b.value);
  EXPECT_EQ(&world->ActiveScene(), b.value);  // the active role passes to a loaded scene
}

TEST_F(SceneManagerTest, BadRequestsFailAtOnceWithAClearError) {
  auto main = Scenes().LoadSceneNow(kNested);
  ASSERT_TRUE(main);
  struct Case {
    std::shared_ptr<AsyncOperation> op;
    std::string error;
  };
  // One scene is loaded, so GetLoadedAt(1) gives null and leads to "no scene given". The valid
  // indices are 0 to 4, which makes 5 the first one past the end.
  const std::vector<Case> cases = {
      {Scenes().LoadSceneAsync(-1),
       "LoadSceneAsync: scene index -1 is out of range (the packaged list has 5 scenes)"},
      {Scenes().LoadSceneAsync(5), "LoadSceneAsync: scene index 5 is out of range (the packaged list has 5 scenes)"},
      {Scenes().UnloadSceneAsync(7),
       "UnloadSceneAsync: scene index 7 is out of range (the packaged list has 5 scenes)"},
      {Scenes().UnloadSceneAsync(kLevel), "UnloadSceneAsync: packaged scene 2 (scenes/level.json) is not loaded"},
      {Scenes().UnloadSceneAsync(Scenes().GetLoadedAt(1)), "UnloadSceneAsync: no scene given"},
      {Scenes().UnloadSceneAsync(world->PersistentScene()),
       "UnloadSceneAsync: the persistent scene cannot be unloaded"},
  };
  for (auto& c : cases) {
    // No frame has been stepped: these operations are done when they are returned, so a caller
    // need not wait to learn of the mistake.
    EXPECT_TRUE(c.op->IsDone());
    EXPECT_FALSE(c.op->Succeeded());
    EXPECT_EQ(c.op->Error(), c.error);
    EXPECT_TRUE(world->GetServices().Log().Contains(c.error)) << c.error;
  }
  // The immediate load returns the same kind of message through its result, with its own name in
  // front.
  auto now = Scenes().LoadSceneNow(42);
  EXPECT_FALSE(now);
  EXPECT_EQ(now.error, "LoadSceneNow: scene index 42 is out of range (the packaged list has 5 scenes)");
  EXPECT_EQ(Scenes().LoadedCount(), 1);
}

TEST_F(SceneManagerTest, FailedAsyncLoadReportsItsLineAndLeavesNoScene) {
  // One node per frame stretches the load, so nodes exist for some frames before the bad value is
  // met.
  Scenes().SetNodesPerFrame(1);
  const std::size_t objects = world->LiveObjectCount();
  const std::size_t scenes = world->AllScenes().size();
  auto op = Scenes().LoadSceneAsync(kBroken);
  const int frames = RunUntilDone(op);
  EXPECT_GE(frames, 3);  // the bad value is found after the nodes were made
  ASSERT_TRUE(op->IsDone());
  const std::string line =
      SceneManagerDataDir() + "/broken/wrong_value.json: /nodes/1/components/1/speed: expected a number, got \"abc\"";
  EXPECT_EQ(op->Error(), line);
  EXPECT_EQ(op->GetScene(), nullptr);
  // The nodes made before the fault are destroyed again, and the scene made to hold them is gone
  // as well.
  EXPECT_EQ(world->LiveObjectCount(), objects);
  EXPECT_EQ(world->AllScenes().size(), scenes);
  EXPECT_EQ(Scenes().LoadedCount(), 0);
  ASSERT_EQ(world->GetServices().Log().Count(LogLevel::Error), 1u);
  EXPECT_EQ(world->GetServices().Log().Entries().back().message, line);
}

TEST_F(SceneManagerTest, LoadsAndUnloadsRequestedTogetherRunSideBySide) {
  auto main = Scenes().LoadSceneNow(kNested);
  auto first = Scenes().LoadSceneAsync(kLevel);
  RunUntilDone(first);
  // Swap the level: unload position 1 and load another scene in the same frame.
  auto unload = Scenes().UnloadSceneAsync(Scenes().GetLoadedAt(1));
  auto load = Scenes().LoadSceneAsync(kEmpty);
  RunUntilDone(load);
  EXPECT_TRUE(unload->Succeeded());
  EXPECT_TRUE(load->Succeeded());
  ASSERT_EQ(Scenes().LoadedCount(), 2);
  // The new scene takes the position the level had, because the unload closed the gap.
  EXPECT_EQ(Scenes().GetLoadedAt(1)->BuildIndex(), kEmpty);
  EXPECT_EQ(Scenes().PendingCount(), 0u);
}

TEST_F(SceneManagerTest, WorldTeardownWithLoadsInFlightIsClean) {
  auto op = Scenes().LoadSceneAsync(kLevel);
  // Far enough for work to have begun but not finished; a completed load would break the final
  // check.
  Frame(2);
  // The test's shared pointer keeps the operation alive after the world is gone.
  world.reset();
  // Teardown marks the operation done without success, so code polling IsDone does not wait
  // forever.
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Succeeded());
}
