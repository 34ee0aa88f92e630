// The packaged follow-camera template, instanced the way a level scene does it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/Scene.h"
#include "core/camera/CameraRigSystem.h"
#include "core/camera/VirtualCamera.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"
#include "game/flow/LevelController.h"
#include "support/WorldFixture.h"

namespace fs = std::filesystem;

// Each test gets a private data directory holding a tiny level scene and a link to the real
// packaged template, so the expected numbers below follow that template's values.
class FollowCameraTemplateTest : public WorldFixture {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and clearing the directory first matters because
    // create_symlink throws if a link from an unfinished run is still there.
    dir_ = fs::temp_directory_path() / ("rollrun-followcam-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    fs::create_symlink(fs::path(ROLLRUN_DATA_DIR) / "templates" / "follow_camera.json",
                       dir_ / "templates" / "follow_camera.json");
    // The override names the player as follow target. The player stands at x = 2, off the centre,
    // so a rig that copied its x would show up at once.
    std::ofstream(dir_ / "level.json") << R"({"name": "level", "nodes": [
      {"name": "Level", "components": [{"type": "LevelController"}]},
      {"name": "Player", "tag": "Player", "position": [2, 0, 0]},
      {"template": "templates/follow_camera.json",
       "overrides": {"components": [{"type": "VirtualCamera", "follow": {"ref": "Player"}}]}},
      {"name": "CameraRig", "components": [{"type": "CameraBrain"}], "children": [
        {"name": "MainCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]}
    ]})";
    RegisterGameTypes(world->Types());
    world->GetServices().Log().SetEcho(false);
    world->Scenes().SetDataDir(dir_.string());
    auto scene = world->Scenes().LoadSceneFileNow("level.json");
    ASSERT_TRUE(scene) << scene.error;
    scene_ = scene.value;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  Scene* scene_ = nullptr;
};

TEST_F(FollowCameraTemplateTest, FollowsThePlayerFromBehindOnTheCentreLineAndPullsBackInTheBonusZone) {
  SceneNode& player = *scene_->FindRoot("Player");
  SceneNode& rig = *scene_->FindRoot("CameraRig");
  Frame();
  VirtualCamera* active = world->CameraRigs().ActiveRig();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->Follow.Get(), &player);
  // An offset of (0, 7, -9) from the player at (2, 0, 0) would give x = 2, and the lock makes it
  // 0.
  EXPECT_EQ(rig.Position(), Vec3(0, 7, -9)) << "X locked on the centre line, snapped on the first frame";
  for (int i = 0; i < 120; ++i) {  // runs forward at 6 m/s for 2 s
    player.SetPosition(player.Position() + Vec3(0, 0, 0.1f));
    Frame();
  }
  EXPECT_NEAR(rig.Position().x, 0.0f, 1e-5f);
  // After 120 steps of 0.1 the player is at z = 12, so the rig should be near z = 3, give or take
  // 1.
  EXPECT_NEAR(rig.Position().z, player.Position().z - 9, 1.0f) << "keeps up, a little behind";
  EXPECT_GT(rig.Forward().x, 0.0f) << "turned towards the player on the right";
  EXPECT_LT(rig.Forward().y, 0.0f) << "looking down on the track";
  LevelController::Instance->EnterBonusZone();
  RunFor(2.5f);
  // The offset must have arrived exactly after 2.5 s, while the rig itself may still trail it
  // slightly.
  EXPECT_EQ(active->Body().FollowOffset, Vec3(0, 10, -15));
  EXPECT_NEAR(rig.Position().y, 10.0f, 0.05f);
}
