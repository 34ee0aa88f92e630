/*
 * Plays the tutorial flow in a loaded scene and checks three results: whether the hint node is
 * shown, how often a run starts, and which tutorial indices are recorded as passed. Input, level
 * end and restart go through the game's global instances, and the record is read both from the
 * live save data and from the stored JSON. SetUp ends with the first hint on screen, waiting for a
 * touch.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/input/InputSystem.h"
#include "game/persistence/SLS.h"
#include "support/WorldFixture.h"

class TutorialControllerTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterGameTypes(world->Types());
    world->Scenes().SetDataDir(ROLLRUN_TEST_DATA_DIR);
    auto scene = world->Scenes().LoadSceneFileNow("ui/tutorial_controller.json");
    ASSERT_TRUE(scene) << scene.error;
    hint = scene->FindRoot("Tutorials")->Find("Swipe");
    // The instance is used before any frame has run, so loading the scene must already have set
    // it. Subscribing ahead of the frames below means no run start goes uncounted.
    LevelController::Instance->OnLvlStart.Subscribe([this] { ++runStarts; });
    Frame(2);  // first frames, then the start-up step and the first level start
  }
  void Touch() {
    InputSystem::Instance->OnPointerDown(PointerEvent{});
    InputSystem::Instance->OnPointerUp(PointerEvent{});
  }
  // Reads the list from the stored JSON, not from the live data, so it shows what was really
  // saved. If the key "Data" or the path inside it is absent, the result is an empty list.
  std::vector<int> StoredPassed() {
    world->GetServices().Prefs().Flush();
    const auto doc = nlohmann::json::parse(world->GetServices().Prefs().GetString("Data", "{}"));
    return doc.value("/TutorialData/Passed/Value"_json_pointer, std::vector<int>{});
  }
  SceneNode* hint = nullptr;
  int runStarts = 0;
};

TEST_F(TutorialControllerTest, EveryTouchHidesTheHintAndStartsTheRunAgain) {
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->ActiveSelf()) << "the first level start plays the first item";
  Touch();
  EXPECT_FALSE(hint->ActiveSelf());
  EXPECT_EQ(runStarts, 1);
  Touch();  // a second touch during the run hides the hidden hint and starts the run again
  EXPECT_FALSE(hint->ActiveSelf());
  EXPECT_EQ(runStarts, 2);
}

TEST_F(TutorialControllerTest, ThePassIsRecordedAndSavedOncePerProgramRun) {
  Touch();
  LevelController::Instance->LevelEnd(false);
  EXPECT_EQ(SLS::Data().TutorialData.Passed.Value(), std::vector<int>{0});
  EXPECT_EQ(StoredPassed(), std::vector<int>{0}) << "saved at once, not after a cooldown";

  GameC::Instance->RestartLevel();
  EXPECT_TRUE(hint->ActiveSelf()) << "the restart shows the first item again";
  Touch();
  LevelController::Instance->LevelEnd(true);
  // The second pass of item 0 in the same program run must not make this {0, 0}.
  EXPECT_EQ(SLS::Data().TutorialData.Passed.Value(), std::vector<int>{0});
}

TEST_F(TutorialControllerTest, APassRecordedByAnEarlierRunIsNotAddedAgain) {
  SLS::Data().TutorialData.Passed.Value() = {0, 0};  // an older build repeated it; still read
  Touch();
  LevelController::Instance->LevelEnd(true);
  // The repeated entry is neither merged nor extended by the new pass.
  EXPECT_EQ(SLS::Data().TutorialData.Passed.Value(), (std::vector<int>{0, 0}));
  EXPECT_EQ(StoredPassed(), (std::vector<int>{0, 0})) << "still saved at the level end";
}
