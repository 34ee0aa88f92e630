/*
 * Runs the game's camera components in a small rig scene, frame by frame, and checks where the
 * camera ends up. The virtual camera places and turns CamRoot, the parallax tilts CamParent and
 * the camera below it, and the constant-width component sets the field of view. The mini scene
 * instead hangs the camera under station nodes. Expected numbers depend on the fixture's frames of
 * 1/60 s and on the offsets in the rig file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Scene.h"
#include "core/camera/Camera.h"
#include "core/camera/VirtualCamera.h"
#include "core/data/TypeRegistry.h"
#include "core/input/Input.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"
#include "game/camera/CameraConstantWidth.h"
#include "game/camera/CameraParallax.h"
#include "game/camera/MiniSceneHelper.h"
#include "game/flow/LevelController.h"
#include "support/WorldFixture.h"

class CameraBehavioursTest : public WorldFixture {
 protected:
  void SetUp() override {
    // The game's types are registered before the load, so that the scene file's components can be
    // built from their names.
    RegisterGameTypes(world->Types());
    world->GetServices().Log().SetEcho(false);
    world->Scenes().SetDataDir(ROLLRUN_TEST_DATA_DIR);
    auto scene = world->Scenes().LoadSceneFileNow("camera/rig.json");
    ASSERT_TRUE(scene) << scene.error;
    scene_ = scene.value;
  }
  // The part before the first slash names a root and the rest is searched below it:
  // "CamRoot/CamParent/Cam" looks for "CamParent/Cam" under CamRoot. The path must exist, as the
  // result is dereferenced.
  SceneNode& N(const std::string& path) {
    const auto slash = path.find('/');
    SceneNode* root = scene_->FindRoot(path.substr(0, slash));
    return slash == std::string::npos ? *root : *root->Find(path.substr(slash + 1));
  }
  Camera& Cam() { return *N("CamRoot/CamParent/Cam").GetComponent<Camera>(); }
  VirtualCamera& Rig() { return *N("Rig").GetComponent<VirtualCamera>(); }
  Scene* scene_ = nullptr;
};

TEST_F(CameraBehavioursTest, LockedXStaysPutWhileTheAimStillTurnsToTheTarget) {
  Frame();
  const Vec3 p = N("CamRoot").Position();
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);  // the target is at x 2.5
  EXPECT_NEAR(p.y, 5.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  const Vec3 forward = N("CamRoot").Forward();
  // The aim point is the target raised by the tracked offset of 1, so the camera at x 0 has to
  // turn right to face it.
  const Vec3 toAim = glm::normalize(Vec3(2.5f, 1, 10) - p);
  EXPECT_NEAR(glm::dot(forward, toAim), 1.0f, 1e-5f);
  N("Target").SetPosition({-1.5f, 0, 20});
  Frame();
  EXPECT_NEAR(N("CamRoot").Position().x, 0.0f, 1e-5f);
  EXPECT_LT(N("CamRoot").Forward().x, 0.0f);
}

TEST_F(CameraBehavioursTest, BonusZoneReframesFromTheOffsetsReachedSoFar) {
  Frame();
  LevelController::Instance->EnterBonusZone();
  RunFor(1.0f);
  const Vec3 mid = Rig().Body().FollowOffset;
  EXPECT_GT(mid.y, 5.0f);
  EXPECT_LT(mid.y, 8.0f);
  RunFor(1.1f);
  // Each entry adds (0, 3, -6) to the follow offset and (0, -3, 0) to the aim offset, blended over
  // about two seconds. The second entry starts from the values reached here: 8 + 3 = 11 and -16 -
  // 6 = -22.
  EXPECT_EQ(Rig().Body().FollowOffset, Vec3(0, 8, -16));
  EXPECT_EQ(Rig().Aim().TrackedObjectOffset, Vec3(0, -2, 0));
  LevelController::Instance->EnterBonusZone();
  RunFor(2.1f);
  EXPECT_EQ(Rig().Body().FollowOffset, Vec3(0, 11, -22));
  EXPECT_EQ(Rig().Aim().TrackedObjectOffset, Vec3(0, -5, 0));
  EXPECT_NEAR(N("CamRoot").Position().y, 11.0f, 1e-4f);
}

TEST_F(CameraBehavioursTest, ConstantWidthKeepsTheDesignedHorizontalView) {
  const struct {
    int w, h;
    float fov;
  } cases[] = {{720, 1280, 60.0f}, {1080, 1920, 60.0f}, {1080, 2340, 70.26f}, {1280, 720, 20.70f}};
  Frame();
  // From 60° vertical at 720 × 1280: 2·atan(tan 30° · 0.5625) = 35.98°. Holding that width at 1080
  // × 2340 takes 2·atan(0.3248 / 0.4615) = 70.26° vertical, and the wide 1280 × 720 needs just
  // 20.70°.
  EXPECT_NEAR(N("CamRoot/CamParent/Cam").GetComponent<CameraConstantWidth>()->HorizontalFov(), 35.98f, 0.01f);
  for (auto& c : cases) {
    Cam().SetPixelSize(c.w, c.h);
    Frame();
    EXPECT_NEAR(Cam().FieldOfView(), c.fov, 0.01f) << c.w << "x" << c.h;
  }
  // A minimised window reports no usable aspect: the last field of view stays.
  const float before = Cam().FieldOfView();
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Cam().SetAspect(bad);
    Frame();
    EXPECT_EQ(Cam().FieldOfView(), before) << bad;
  }
  // At aspect 1 the two angles are equal, whatever the conversion.
  EXPECT_FLOAT_EQ(CameraConstantWidth::CalcVerticalFov(60.0f, 1.0f), 60.0f);
}

TEST_F(CameraBehavioursTest, ParallaxTurnsWithTheGyroWithinItsLimits) {
  // Angles map into the range above -180 up to and including 180, so 180 stays while 181 becomes
  // -179.
  const float cases[][2] = {{359, -1}, {180, 180}, {181, -179}, {0, 0}, {360, 0}, {90, 90}};
  for (auto& c : cases) EXPECT_FLOAT_EQ(CameraParallax::FixAngle(c[0]), c[1]) << c[0];
  EXPECT_EQ(CameraParallax::FixEulerAngles({359, 180, 270}), Vec3(-1, 180, -90));

  SceneNode& parent = N("CamRoot/CamParent");
  SceneNode& cam = N("CamRoot/CamParent/Cam");
  Frame();
  EXPECT_TRUE(world->GetInput().GyroEnabled());
  // No rotation reported: the angles stay, clamped into the limits.
  parent.SetLocalEulerAngles({0, 359, 0});
  Frame();
  // 359 must be read as -1 before the clamp; taken as it stands it would land on the upper limit
  // of 3, as 180 does below.
  EXPECT_NEAR(CameraParallax::FixAngle(parent.LocalEulerAngles().y), -1.0f, 1e-3f);
  parent.SetLocalEulerAngles({0, 180, 0});
  Frame();
  EXPECT_NEAR(parent.LocalEulerAngles().y, 3.0f, 1e-3f);
  // A turn to the left (positive rate about y) yaws the parent the other way, and accumulates.
  parent.SetLocalEulerAngles({0, 0, 0});
  world->GetInput().SetGyro({0.6f, 1.2f, 0});
  Frame(3);
  // Each frame turns by rate · 5 / 60 degrees: three frames give 0.3° of yaw on the parent and
  // 0.15° of pitch on the camera.
  EXPECT_NEAR(CameraParallax::FixAngle(parent.LocalEulerAngles().y), -3 * 1.2f * 5 / 60.0f, 1e-3f);
  EXPECT_NEAR(CameraParallax::FixAngle(cam.LocalEulerAngles().x), -3 * 0.6f * 5 / 60.0f, 1e-3f);
  Frame(120);
  // Unclamped, 123 frames would reach 12.3° and 6.15°, so both angles stop at the limit of 3.
  EXPECT_NEAR(CameraParallax::FixAngle(parent.LocalEulerAngles().y), -3.0f, 1e-3f);
  EXPECT_NEAR(CameraParallax::FixAngle(cam.LocalEulerAngles().x), -3.0f, 1e-3f);
  world->GetInput().SetGyro({0, 0, 0});
  Frame(10);
  EXPECT_NEAR(CameraParallax::FixAngle(parent.LocalEulerAngles().y), -3.0f, 1e-3f) << "the tilt holds";
}

TEST_F(CameraBehavioursTest, MiniSceneMovesTheCameraToItsStations) {
  Frame();
  auto& mini = *N("Mini").GetComponent<MiniSceneHelper>();
  EXPECT_FALSE(N("Mini").ActiveSelf());
  mini.StartScene();
  SceneNode& cam = N("CamRoot/CamParent/Cam");
  int calls = 0;
  // A zero duration places the camera and runs the callback inside the call, with no frame in
  // between.
  mini.SetCamera(0, 0, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cam.Parent(), &N("Stations/A"));
  EXPECT_EQ(cam.LocalPosition(), Vec3(0.0f));
  EXPECT_EQ(cam.LocalRotation(), math::Identity());

  // Already at the station: unchanged for 2 s, then the callback.
  mini.SetCamera(0, 2.0f, [&] { ++calls; });
  RunFor(1.9f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cam.LocalPosition(), Vec3(0.0f));
  RunFor(0.2f);
  EXPECT_EQ(calls, 2);

  // A move to the other station ends exactly at its origin, however the frames fall.
  mini.SetCamera(1, 0.37f, [&] { ++calls; });
  // The camera changes parent at once but starts away from the new origin; the move then brings
  // its local position down to zero.
  EXPECT_EQ(cam.Parent(), &N("Stations/B"));
  const Vec3 start = cam.LocalPosition();
  EXPECT_GT(glm::length(start), 1.0f);
  Frame(10);
  EXPECT_LT(glm::length(cam.LocalPosition()), glm::length(start));
  // Ten frames and 0.3 s make about 0.47 s, past the 0.37 s asked for. That duration is 22.2
  // frames, so the last step has to be cut to land exactly on the origin.
  RunFor(0.3f);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(cam.LocalPosition(), Vec3(0.0f));
  EXPECT_EQ(cam.LocalRotation(), math::Identity());

  // Outside the stations: an error in the log, nothing moves.
  for (int bad : {-1, 2, 99}) {
    mini.SetCamera(bad, 0, [&] { ++calls; });
    EXPECT_TRUE(world->GetServices().Log().Contains("no camera station " + std::to_string(bad)));
  }
  // Still three: a refused station does not run its callback either.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(cam.Parent(), &N("Stations/B"));

  // Stopping the scene stops a move without its callback.
  mini.SetCamera(0, 1.0f, [&] { ++calls; });
  mini.StopScene();
  // Longer than the stopped move would have taken, so a callback left pending would show up in the
  // count.
  RunFor(1.5f);
  EXPECT_EQ(calls, 3);
  // The new parent was set when the move began, and stopping does not undo it.
  EXPECT_EQ(cam.Parent(), &N("Stations/A"));
}
