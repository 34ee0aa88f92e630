#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/data/TemplateRef.h"
#include "core/data/TypeRegistry.h"
#include "core/physics/BoxCollider.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/ui/Canvas.h"
#include "core/ui/RectNode.h"
#include "game/GameTypes.h"
#include "game/flow/LevelController.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveLoadSystem.h"
#include "support/WorldFixture.h"

/// A world with the game's types and a data directory of the packaged templates ("templates/")
/// beside the test files of tests/data/finale ("finale/"), a save system, a level state, the
/// overlay's canvas with its coin counter, a main camera placed behind and above the roller as
/// the game's camera rig keeps it, and a stand-in roller: a solid box tagged "Roller" that the
/// test drives down the track so that the physics reports its contacts.
class FinaleFixture : public WorldFixture {
 protected:
  /// The game's camera rig sits 7 m above and 9 m behind the player, looking down by 25°; the
  /// roller runs 1.2 m ahead of the player.
  static constexpr float kCameraHeight = 7.0f, kCameraBehind = 9.0f, kRollerAhead = 1.2f;

  void SetUp() override {
    RegisterGameTypes(world->Types());
    namespace fs = std::filesystem;
    fs::create_directories(dataDir);
    fs::create_symlink(fs::path(ROLLRUN_DATA_DIR) / "templates", dataDir / "templates");
    fs::create_symlink(fs::path(ROLLRUN_TEST_DATA_DIR) / "finale", dataDir / "finale");
    world->Scenes().SetDataDir(dataDir.string());
    world->GetServices().Log().SetEcho(false);
    Node("SaveSystem").AddComponent<SaveLoadSystem>();
    level = &Node("Level").AddComponent<LevelController>();
    camera = &Node("MainCamera");
    camera->SetTag("MainCamera");
    camera->SetEulerAngles(Vec3(25, 0, 0));
    camera->AddComponent<Camera>();
    SceneNode& canvas = Node("Canvas");
    canvas.SetTag("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectNode>();
    counter = &Node("Coins", &canvas);
    counter->SetTag("CoinUI");
    auto& rect = counter->AddComponent<RectNode>();
    rect.SetAnchorMin(Vec2(1, 1));
    rect.SetAnchorMax(Vec2(1, 1));
    rect.SetAnchoredPosition(Vec2(-129, -78));
    roller = &Node("Roller");
    roller->SetTag("Roller");
    roller->AddComponent<BoxCollider>().SetSize(Vec3(2.0f, 1.0f, 0.6f));
    PlaceRoller(0);
  }

  void TearDown() override {
    world.reset();
    std::filesystem::remove_all(dataDir);
  }

  /// Puts the roller at track position z (and the camera where the rig would have it).
  void PlaceRoller(float z, float x = 0) {
    roller->SetPosition(Vec3(x, 0.5f, z));
    camera->SetPosition(Vec3(0, kCameraHeight, z - kRollerAhead - kCameraBehind));
  }
  /// Runs the roller forward at `speed` m/s for `seconds`.
  void Drive(float seconds, float speed = 6.0f, float x = 0) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) {
      PlaceRoller(roller->Position().z + speed * kFrame, x);
      Frame();
    }
  }
  SceneNode& Make(const std::string& templ, const Vec3& at) {
    auto made = world->Scenes().Instantiate(TemplateRef{templ}, world->ActiveScene(), at, math::Identity());
    EXPECT_TRUE(made) << made.error;
    return *made;
  }
  static int StoredCoins() { return SLS::Data().Game.Coins.Value(); }

  std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() /
      ("rollrun-finale-" + std::to_string(::getpid()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  LevelController* level = nullptr;
  SceneNode* camera = nullptr;
  SceneNode* counter = nullptr;
  SceneNode* roller = nullptr;
};
