/*
 * Steps a small world frame by frame and checks where camera rigs place the scene's camera. The
 * fixture supplies a target node and a node tagged as the main camera; a test adds rigs that
 * follow the target, runs frames and reads the transforms back. Extensions placed on a rig's node
 * are called after its pipeline stages, and the recording ones append to a vector owned by the
 * test, so stage order and the sign of the time step can be compared as text. The later tests
 * cover extensions that throw and the choice between several rigs.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/camera/Camera.h"
#include "core/camera/CameraBrain.h"
#include "core/camera/CameraRigExtension.h"
#include "core/camera/CameraRigSystem.h"
#include "core/camera/VirtualCamera.h"
#include "core/services/DebugLog.h"
#include "core/services/Services.h"
#include "support/WorldFixture.h"

namespace {
const char* StageName(CameraStage s) {
  switch (s) {
    case CameraStage::Body: return "body";
    case CameraStage::Aim: return "aim";
    case CameraStage::Noise: return "noise";
    case CameraStage::Finalize: return "final";
  }
  // Reached only by a value outside the four cases; "?" would then stand out in a recorded list.
  return "?";
}

// Appends one entry per callback, with "!" when dt is negative, so an undamped frame reads "body!"
// and a normal one "body". The vector must be assigned before the first callback.
class StageRecorder : public CameraRigExtension {
 public:
  std::vector<std::string>* log = nullptr;
  void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float dt) override {
    log->push_back(std::string(StageName(stage)) + (dt < 0 ? "!" : ""));
    // Written at the last stage, so it lifts the camera but not RawPosition: a raw y of 4 gives a
    // camera y of 4.5.
    if (stage == CameraStage::Finalize) state.PositionCorrection = Vec3(0, 0.5f, 0);
  }
};

// Adds a recorder to its node after its first body stage.
class RecorderAdder : public CameraRigExtension {
 public:
  std::vector<std::string>* log = nullptr;
  StageRecorder* added = nullptr;
  void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState&, float) override {
    // Keeps it to one recorder, added while the pipeline is between its first and second stage.
    if (stage != CameraStage::Body || added) return;
    added = &Node().AddComponent<StageRecorder>();
    added->log = log;
  }
};

class ThrowingExtension : public CameraRigExtension {
 public:
  void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState&, float) override {
    if (stage == CameraStage::Aim) throw std::runtime_error("broken lens");
  }
};
}  // namespace

class VirtualCameraTest : public WorldFixture {
 protected:
  SceneNode& target = Node("Target");
  // Built in a member initialiser, so the tagged camera exists before the test body makes a rig.
  SceneNode& camNode = [this]() -> SceneNode& {
    SceneNode& n = Node("Cam");
    n.SetTag("MainCamera");
    n.AddComponent<Camera>();
    return n;
  }();
  VirtualCamera& MakeRig(const std::string& name, int priority = 10) {
    auto& rig = Node(name).AddComponent<VirtualCamera>();
    rig.Follow = Ref<SceneNode>(&target);
    rig.Priority = priority;
    rig.Body().FollowOffset = Vec3(0, 4, -8);
    return rig;
  }
};

TEST_F(VirtualCameraTest, FollowsWithDampingAfterAnUndampedFirstFrame) {
  auto& rig = MakeRig("Rig");
  rig.Body().Damping = Vec3(0, 1, 0.5f);
  Frame();
  EXPECT_EQ(camNode.Position(), Vec3(0, 4, -8)) << "the first frame snaps";
  // With the offset, the goal moves from (0, 4, -8) to (2, 5, 2): one unit in y and ten in z.
  target.SetPosition({2, 1, 10});
  Frame();
  const Vec3 p = camNode.Position();
  EXPECT_FLOAT_EQ(p.x, 2.0f) << "x has no damping";
  EXPECT_GT(p.y, 4.0f);
  EXPECT_LT(p.y, 5.0f);
  EXPECT_GT(p.z - (-8.0f), p.y - 4.0f) << "the shorter damping catches up faster";
  RunFor(1.0f);
  EXPECT_NEAR(camNode.Position().y, 5.0f, 0.011f) << "1 % left after the damping time";
  // One second spans two z damping times of 0.5, so about 10 * 0.01 * 0.01 = 0.001 of the ten
  // units is left.
  EXPECT_NEAR(camNode.Position().z, 2.0f, 1e-3f);
  // Aimed at the target, which it follows from behind and above.
  const Vec3 to = glm::normalize(target.Position() - camNode.Position());
  // Two unit vectors have a dot product near 1 only when they point the same way; the check on Up
  // rules out a camera that is upside down.
  EXPECT_NEAR(glm::dot(camNode.Forward(), to), 1.0f, 1e-4f);
  EXPECT_GT(camNode.Up().y, 0.0f);
}

TEST_F(VirtualCameraTest, ExtensionsRunAfterEachStageAndTheirCorrectionsApply) {
  auto& rig = MakeRig("Rig");
  auto& rec = rig.Node().AddComponent<StageRecorder>();
  std::vector<std::string> stages;
  rec.log = &stages;
  Frame(2);
  EXPECT_EQ(stages, (std::vector<std::string>{"body!", "aim!", "noise!", "final!", "body", "aim", "noise", "final"}));
  EXPECT_EQ(camNode.Position(), Vec3(0, 4.5f, -8));
  EXPECT_EQ(rig.State().RawPosition, Vec3(0, 4, -8));
  rec.SetEnabled(false);
  Frame();
  EXPECT_EQ(stages.size(), 8u);
  EXPECT_EQ(camNode.Position(), Vec3(0, 4, -8));
}

// The rig keeps its list of extensions between stages and frames; one added by a stage is
// called from the next stage on, one removed is not called again.
TEST_F(VirtualCameraTest, ExtensionsAddedOrRemovedOnTheWayAreCalledFromTheNextStage) {
  auto& rig = MakeRig("Rig");
  std::vector<std::string> stages;
  auto& adder = rig.Node().AddComponent<RecorderAdder>();
  adder.log = &stages;
  Frame();
  // The recorder arrives during the body stage, so it misses that one and hears the other three of
  // the undamped frame.
  EXPECT_EQ(stages, (std::vector<std::string>{"aim!", "noise!", "final!"}));
  Frame();
  // Three entries from the first frame and four from the second.
  EXPECT_EQ(stages.size(), 7u);
  // The adder's pointer stays non-null after this, so it adds no replacement and the four entries
  // below come from the late recorder alone.
  world->DestroyImmediate(*adder.added);
  auto& late = rig.Node().AddComponent<StageRecorder>();
  late.log = &stages;
  stages.clear();
  Frame();
  EXPECT_EQ(stages, (std::vector<std::string>{"body", "aim", "noise", "final"}));
}

TEST_F(VirtualCameraTest, AThrowingExtensionIsLoggedAndTheRigAndTheOtherExtensionsGoOn) {
  auto& rig = MakeRig("Rig");
  rig.Node().AddComponent<ThrowingExtension>();
  auto& rec = rig.Node().AddComponent<StageRecorder>();
  std::vector<std::string> stages;
  rec.log = &stages;
  Frame();
  // The throwing extension was added first, yet the recorder still hears "aim!" and the stages
  // after it.
  EXPECT_EQ(stages, (std::vector<std::string>{"body!", "aim!", "noise!", "final!"}));
  EXPECT_EQ(camNode.Position(), Vec3(0, 4.5f, -8)) << "the rig still drives the camera";
  int errors = 0;
  for (const auto& e : world->GetServices().Log().Entries())
    if (e.level == LogLevel::Error && e.message.find("broken lens") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
}

TEST_F(VirtualCameraTest, HighestPriorityLiveRigDrivesTheBrainOrElseTheMainCamera) {
  auto& low = MakeRig("Low", 5);
  auto& high = MakeRig("High", 20);
  // A different offset from the low rig's, so the position tells which rig was in control.
  high.Body().FollowOffset = Vec3(0, 10, 0);
  SceneNode& root = Node("Root");
  camNode.SetParent(&root);
  Frame();
  EXPECT_EQ(world->CameraRigs().ActiveRig(), &high);
  EXPECT_EQ(camNode.Position(), Vec3(0, 10, 0)) << "without a brain the camera itself moves";
  root.AddComponent<CameraBrain>();
  // A local offset away from zero, which would visibly change if the brain moved the camera node
  // instead of its own.
  camNode.SetLocalPosition(Vec3(0, 0, 1));
  Frame();
  EXPECT_EQ(root.Position(), Vec3(0, 10, 0));
  EXPECT_EQ(camNode.LocalPosition(), Vec3(0, 0, 1)) << "a brain's node is driven, its children keep their place";
  high.Node().SetActive(false);
  Frame();
  EXPECT_EQ(world->CameraRigs().ActiveRig(), &low);
  EXPECT_EQ(root.Position(), Vec3(0, 4, -8));
  world->Destroy(low.Node());
  Frame();
  EXPECT_EQ(world->CameraRigs().ActiveRig(), nullptr);
  Frame();
  EXPECT_EQ(root.Position(), Vec3(0, 4, -8)) << "no rig: the camera stays where it was";
}
