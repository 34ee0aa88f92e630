/*
 * Steps a world frame by frame and checks what animation does to it. A test loads a node tree from
 * JSON, sets parameters or triggers, advances time with Frame or RunFor, and then reads joints,
 * component values or the log. Small behaviours defined here hook into the IK pass and LateUpdate,
 * so the tests also see a frame as scripts on the character see it. The clip tests reuse the
 * animator fixture but load JSON that they write to a temporary directory. Component types have to
 * be registered before anything is instantiated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "game/GameTypes.h"
#include "core/Scene.h"
#include "core/animation/Animator.h"
#include "core/animation/ClipPlayer.h"
#include "core/data/TemplateRef.h"
#include "core/data/TypeRegistry.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/ImageView.h"
#include "support/WorldFixture.h"

namespace {
// Behaviour on the character that sets hand goals in the IK pass, like the game's hand controller.
class HandGoals : public Behaviour {
 public:
  // Either target may be left empty: its hand then still gets the weight, but no position or
  // rotation.
  Ref<SceneNode> left, right;
  // Applied to both hands and to position and rotation alike. A test can change it between frames,
  // and the next IK pass picks it up.
  float weight = 1;
  int calls = 0;
  void OnAnimatorIK(int layer) override {
    EXPECT_EQ(layer, 0);
    ++calls;
    // Looked up on the behaviour's own node and used unchecked, so this must sit on the node that
    // carries the Animator.
    Animator* a = Node().GetComponent<Animator>();
    for (auto [goal, target] : {std::pair{AvatarIKGoal::LeftHand, left}, std::pair{AvatarIKGoal::RightHand, right}}) {
      a->SetIKPositionWeight(goal, weight);
      a->SetIKRotationWeight(goal, weight);
      if (target) {
        // Goals are passed in world space, which is why the target may hang anywhere in the node
        // tree.
        a->SetIKPosition(goal, target->Position());
        a->SetIKRotation(goal, target->Rotation());
      }
    }
  }
};

// Counts its IK calls (into a counter that outlives it) and throws when asked.
class IKCounter : public Behaviour {
 public:
  // The counter is borrowed, not owned. It has to live as long as IK calls can arrive, and the
  // test can still read it once the behaviour is gone.
  IKCounter(int* calls, bool fail) : calls_(calls), fail_(fail) {}
  void OnAnimatorIK(int) override {
    // Counted before the throw, so a call that fails is counted too.
    ++*calls_;
    if (fail_) throw std::runtime_error("ik boom");
  }

 private:
  int* calls_;
  bool fail_;
};

// Reads the hands where later behaviours of the frame see them.
class HandProbe : public Behaviour {
 public:
  // Must be set before the first frame runs, because LateUpdate dereferences it without a check.
  SceneNode* hand = nullptr;
  Vec3 seen{0.0f};
  void LateUpdate() override { seen = hand->Position(); }
};

// A track remembers where it found its keys and the rotation it made last; asked in any order
// (forward, back, wrapped round, outside its keys, a value of -0 after +0, a new base) it must
// answer what a fresh search and a fresh rotation give, bit for bit.
TEST(ClipTrackTest, AnswersAsAFreshSearchWhateverOrderItIsAskedIn) {
  ClipTrack track;
  // Thirteen keys, 0.25 apart except for one wider gap: key 6 is at 1.5 and key 7 at 1.75 + 0.1 =
  // 1.85. A lookup that assumed even spacing would go wrong from there on.
  for (int i = 0; i <= 12; ++i)
    track.keys.push_back({0.25f * static_cast<float>(i) + (i > 6 ? 0.1f : 0.0f), Vec3(std::sin(float(i)), float(i * i), -float(i))});
  // Only the keys are copied, so the copy starts with nothing remembered from earlier calls.
  auto fresh = [&](float time) {
    ClipTrack copy;
    copy.keys = track.keys;
    return copy.Evaluate(time);
  };
  // 0.3 and 0.4 share a segment, 0.55 and 0.8 each move on by one, and 1.6 skips several. 0.1 then
  // jumps back, 3.2 lies past the last key at 3.1, and -1 before the first. 1.75 and 1.8 fall
  // inside the wide gap, and 1.85 is its end.
  for (float time : {0.3f, 0.4f, 0.55f, 0.8f, 1.6f, 1.61f, 0.1f, 2.9f, 3.0f, 3.2f, -1.0f, 0.0f, 0.26f, 1.75f, 1.8f, 1.85f})
    EXPECT_EQ(track.Evaluate(time), fresh(time)) << time;
  // The repeated first pair asks for the same rotation twice. Later pairs change only the sign of
  // a zero, or only the base, so a remembered result that ignored either would show up.
  for (const auto& [euler, base] : {std::pair{Vec3(10, 20, 30), math::Identity()},
                                    std::pair{Vec3(10, 20, 30), math::Identity()},
                                    std::pair{Vec3(0.0f, 0.0f, 0.0f), math::Identity()},
                                    std::pair{Vec3(-0.0f, 0.0f, 0.0f), math::Identity()},
                                    std::pair{Vec3(-0.0f, 0.0f, 0.0f), math::FromEulerDegrees({0, 90, 0})},
                                    std::pair{Vec3(10, 20, 30), math::FromEulerDegrees({0, 90, 0})}}) {
    track.base = base;
    const Quat q = track.Rotation(euler);
    const Quat want = base * math::FromEulerDegrees(euler);
    // Compared as bytes because == treats -0 and +0 as equal.
    EXPECT_EQ(std::memcmp(&q, &want, sizeof q), 0) << euler.x << " " << euler.y << " " << euler.z;
  }
}

class AnimatorTest : public WorldFixture {
 protected:
  // The types come first because templates name their components by type. Turning the echo off
  // only quiets the output: entries are still kept, and a test below reads them.
  void SetUp() override {
    RegisterGameTypes(world->Types());
    world->Scenes().SetDataDir(ROLLRUN_DATA_DIR);
    world->GetServices().Log().SetEcho(false);
  }
  // Loads a new, independent character on each call, so a test can hold two side by side. EXPECT
  // is used because ASSERT returns without a value and does not compile in a function that returns
  // a reference.
  SceneNode& Character() {
    auto made = world->Scenes().Instantiate(TemplateRef{"templates/character.json"}, world->ActiveScene());
    EXPECT_TRUE(made) << made.error;
    return *made;
  }
  static float PitchDegrees(const SceneNode& n) {  // forward tilt of the node's up axis
    const Vec3 up = n.Rotation() * Vec3(0, 1, 0);
    // Upright, up is (0, 1, 0) and the angle is 0; tipped flat forward, up is (0, 0, 1) and the
    // angle is 90. Backward tilt comes out negative, and the x part of a sideways lean is ignored.
    return std::atan2(up.z, up.y) * 180.0f / 3.14159265f;
  }
};

TEST_F(AnimatorTest, ParametersDriveTheStatesAndTriggersAreUsedUp) {
  SceneNode& ch = Character();
  Animator& a = *ch.GetComponent<Animator>();
  // The first frame settles the animator in its starting state before any parameter changes.
  Frame();
  EXPECT_EQ(a.CurrentState(), "Idle");
  a.SetBool("isRunning", true);
  Frame();
  EXPECT_EQ(a.CurrentState(), "Run");
  // CurrentState already names the target while the blend towards it is still running.
  EXPECT_TRUE(a.IsInTransition());
  RunFor(0.3f);
  EXPECT_FALSE(a.IsInTransition());

  a.SetTrigger("Dance");
  Frame();
  EXPECT_EQ(a.CurrentState(), "Dance");
  EXPECT_FALSE(a.IsTriggerSet("Dance")) << "taking the transition uses the trigger";
  RunFor(1.0f);
  EXPECT_EQ(a.CurrentState(), "Dance") << "isRunning stays true, yet the dance goes on";
  // Kept for comparison: a restart would drop the state time to about one frame, well below the
  // second or so reached here.
  const float danced = a.StateTime();
  a.SetTrigger("Dance");
  Frame();
  EXPECT_EQ(a.CurrentState(), "Dance");
  EXPECT_GT(a.StateTime(), danced) << "not restarted";
  EXPECT_FALSE(a.IsTriggerSet("Dance")) << "a trigger for the state playing is used up";
  // The log holds both triggers, including the second one, which was used up without restarting
  // the state.
  EXPECT_EQ(a.TriggerLog(), (std::vector<std::string>{"Dance", "Dance"}));

  // The trigger and the state it leads to have different names. Reading the state after 1.5 s also
  // shows that the character does not leave it again.
  a.SetTrigger("Die");
  RunFor(1.5f);
  EXPECT_EQ(a.CurrentState(), "Fall");
}

TEST_F(AnimatorTest, ProceduralClipsMoveTheJoints) {
  SceneNode& ch = Character();
  Animator& a = *ch.GetComponent<Animator>();
  SceneNode& legL = *a.Rig().leftUpperLeg;
  SceneNode& legR = *a.Rig().rightUpperLeg;
  a.SetBool("isRunning", true);
  // Long enough for the blend out of the idle state to finish, so the angles below come from the
  // run clip alone.
  RunFor(0.5f);
  // Over one stride each thigh swings both ways, always against the other.
  float minL = 1e9f, maxL = -1e9f;
  // 36 frames are 0.6 s at 60 frames a second, which covers the full stride.
  for (int i = 0; i < 36; ++i) {
    Frame();
    const float l = PitchDegrees(legL), r = PitchDegrees(legR);
    minL = std::min(minL, l);
    maxL = std::max(maxL, l);
    // The right thigh mirrors the left within a degree on every frame, so the range checks on the
    // left one below cover both.
    EXPECT_NEAR(l, -r, 1.0f);
  }
  EXPECT_LT(minL, -25.0f);
  EXPECT_GT(maxL, 25.0f);

  // Falling is played once: the body ends pitched forward and stays there.
  a.SetTrigger("Die");
  RunFor(1.2f);
  const float pitch = PitchDegrees(*a.Rig().hips);
  EXPECT_NEAR(pitch, 80.0f, 1.0f);
  EXPECT_LT(a.Rig().hips->Position().y, 0.4f);
  RunFor(1.0f);
  // A second later the pitch is the same to a thousandth of a degree, so the clip is held at its
  // end and not looped.
  EXPECT_NEAR(PitchDegrees(*a.Rig().hips), pitch, 1e-3f);
}

TEST_F(AnimatorTest, HandsReachTheirGoalsUntilTheWeightGoesAndThenFollowTheAnimation) {
  SceneNode& ch = Character();
  // Away from the origin, so that mixing up local and world positions would make the hands miss.
  ch.SetPosition(Vec3(1, 0, 5));
  Animator& a = *ch.GetComponent<Animator>();
  SceneNode& handle = Node("handle", &ch);
  handle.SetLocalPosition(Vec3(0, 1.1f, 0.35f));
  SceneNode& gl = Node("goalL", &handle);
  gl.SetLocalPosition(Vec3(-0.25f, 0, 0));
  // The left goal is turned so that matching its rotation takes real work from the solver.
  gl.SetLocalEulerAngles(Vec3(0, 0, 90));
  SceneNode& gr = Node("goalR", &handle);
  gr.SetLocalPosition(Vec3(0.25f, 0, 0));
  auto& goals = ch.AddComponent<HandGoals>();
  goals.left = Ref<SceneNode>(&gl);
  goals.right = Ref<SceneNode>(&gr);
  auto& probe = ch.AddComponent<HandProbe>();
  probe.hand = a.Rig().leftHand.Get();
  a.SetBool("isRunning", true);

  for (int i = 0; i < 90; ++i) {  // running, with the handle bobbing in reach
    // The handle moves before the frame so that the IK hook reads its new place. It shifts by up
    // to about 0.1 × 0.2 = 0.02 a frame, so hands lagging one frame behind would exceed the 0.01
    // tolerance.
    handle.SetLocalPosition(Vec3(0.1f * std::sin(i * 0.2f), 1.1f, 0.35f));
    Frame();
    EXPECT_LT(glm::length(a.Rig().leftHand->Position() - gl.Position()), 0.01f) << i;
    EXPECT_LT(glm::length(a.Rig().rightHand->Position() - gr.Position()), 0.01f) << i;
    EXPECT_LT(glm::length(probe.seen - gl.Position()), 0.01f) << "LateUpdate sees the solved pose";
    // A quaternion and its negative are the same rotation, hence the absolute value: 1 means
    // equal, whichever sign comes out.
    EXPECT_NEAR(std::fabs(glm::dot(a.Rig().leftHand->Rotation(), gl.Rotation())), 1.0f, 1e-4f);
  }
  // One IK call per frame, even though there are two hands.
  EXPECT_EQ(goals.calls, 90);

  // Without weight the hands are where the clip puts them: compare with an unsolved twin.
  goals.weight = 0;
  // The twin has no HandGoals, so nothing steers its hands. It stands at the same spot, which lets
  // world positions be compared directly.
  SceneNode& twin = Character();
  twin.SetPosition(Vec3(1, 0, 5));
  Animator& b = *twin.GetComponent<Animator>();
  b.SetBool("isRunning", true);
  RunFor(1.2f);  // both in the same phase of the stride: the twin started 1.5 s later, 2.5 strides
  // The hand must first be seen to leave its goal; otherwise a match with the twin could be mere
  // coincidence of poses.
  EXPECT_GT(glm::length(a.Rig().leftHand->Position() - gl.Position()), 0.05f);
  EXPECT_LT(glm::length(a.Rig().leftHand->Position() - b.Rig().leftHand->Position()), 1e-3f);
}

// Clip data: a keyframed clip on a UI image and a child node.
class ClipPlayerTest : public AnimatorTest {
 protected:
  // Process id and test name together keep tests that run at the same time out of each other's
  // files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("rollrun_clips_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The base set-up goes first because it points the data directory at the game's data; the call
  // at the end then redirects it here.
  void SetUp() override {
    AnimatorTest::SetUp();
    std::filesystem::create_directories(dir);
    world->Scenes().SetDataDir(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The argument must be one complete JSON component. It lands after RectNode and ImageView, at
  // index 2, which is the index the expected error paths use. The temporary stream closes at the
  // end of its statement, so the file is fully written before it is loaded.
  LoadResult<SceneNode> Make(const std::string& clipPlayer) {
    std::ofstream(dir / "t.json") << R"({"node": {"name": "Hint", "components": [{"type": "RectNode"},
      {"type": "ImageView"}, )" << clipPlayer << R"(], "children": [{"name": "Dot"}]}})";
    // Each call reuses the name t.json, so a cached template from an earlier call must not be
    // served again.
    world->Scenes().ClearTemplateCache();
    return world->Scenes().Instantiate(TemplateRef{"t.json"}, world->ActiveScene());
  }
};

// LOOP is a placeholder, and the text is not valid JSON until Pulse fills it in. The alpha track
// has no target and so acts on the player's own node. The scale track starts only at 0.5 s, to
// show what holds before a first key.
constexpr const char* kPulse = R"({"type": "ClipPlayer", "clip": "pulse", "playAutomatically": true, "clips": [
  {"name": "pulse", "loop": LOOP, "tracks": [
    {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
    {"target": {"ref": "Hint/Dot"}, "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [10, 0, 0]}]},
    {"target": {"ref": "Hint/Dot"}, "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 360, 0]}]},
    {"target": {"ref": "Hint/Dot"}, "property": "scale", "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 1, "value": [2, 2, 2]}]}
  ]}]})";

std::string Pulse(bool loop) {
  std::string s = kPulse;
  // The search is case sensitive, so it passes over the member name "loop" and replaces the four
  // letters of the placeholder.
  s.replace(s.find("LOOP"), 4, loop ? "true" : "false");
  return s;
}

TEST_F(ClipPlayerTest, KeyframedClipAnimatesPositionRotationScaleAndAlphaOnceOrLooped) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looped" : "once");
    auto made = Make(Pulse(loop));
    ASSERT_TRUE(made) << made.error;
    SceneNode& hint = *made;
    SceneNode& dot = *hint.Find("Dot");
    auto& player = *hint.GetComponent<ClipPlayer>();
    EXPECT_TRUE(player.IsPlaying()) << "played on enabling";
    // Read before any frame has run, so the pose at time 0 must be applied while instantiating.
    EXPECT_FLOAT_EQ(hint.GetComponent<ImageView>()->GetColor().a, 1.0f) << "first pose at once";
    RunFor(0.25f);
    EXPECT_NEAR(hint.GetComponent<ImageView>()->GetColor().a, 0.75f, 1e-3f);
    EXPECT_NEAR(dot.LocalPosition().x, 2.5f, 1e-3f);
    // Angles are interpolated as numbers: a quarter of 360 is 90 degrees, which turns forward to
    // +X. Blending between the end rotations would show no turn at all, since 0 and 360 are the
    // same orientation.
    EXPECT_NEAR(glm::dot(dot.Forward(), Vec3(1, 0, 0)), 1.0f, 1e-3f) << "a quarter turn of 360";
    EXPECT_NEAR(dot.LocalScale().x, 1.0f, 1e-4f) << "before the first key: its value";
    RunFor(0.5f);
    // At 0.75 s the time is halfway between the scale keys at 0.5 and 1, so the value is halfway
    // between 1 and 2.
    EXPECT_NEAR(dot.LocalScale().x, 1.5f, 1e-3f);
    RunFor(0.5f);  // 1.25 s
    if (loop) {
      EXPECT_TRUE(player.IsPlaying());
      // Wrapped round, 1.25 s is 0.25 s into the second pass, which gives x = 2.5 again.
      EXPECT_NEAR(dot.LocalPosition().x, 2.5f, 1e-3f);
    } else {
      EXPECT_FALSE(player.IsPlaying());
      EXPECT_NEAR(dot.LocalPosition().x, 10.0f, 1e-4f) << "held on the last pose";
      EXPECT_NEAR(hint.GetComponent<ImageView>()->GetColor().a, 0.0f, 1e-4f);
    }
    // Removed at once, so the second round does not start with two nodes of the same name in the
    // scene.
    world->DestroyImmediate(hint);
  }
}

// Alpha keys go to the node's graphic, whatever the order of its components, and to its fade
// group only when it has no graphic.
TEST_F(ClipPlayerTest, AlphaKeysTheGraphicBeforeTheFadeGroup) {
  const std::string fade = R"({"type": "ClipPlayer", "clip": "fade", "playAutomatically": true, "clips": [
    {"name": "fade", "tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}]}]})";
  // FadeGroup is listed ahead of ImageView on purpose: picking the first component that has an
  // alpha would choose the wrong one.
  std::ofstream(dir / "t.json") << R"({"node": {"name": "Root", "children": [
    {"name": "Both", "components": [{"type": "FadeGroup"}, {"type": "RectNode"}, {"type": "ImageView"}, )" +
                                       fade + R"(]},
    {"name": "Group", "components": [{"type": "FadeGroup"}, )" + fade + R"(]}]}})";
  auto made = world->Scenes().Instantiate(TemplateRef{"t.json"}, world->ActiveScene());
  ASSERT_TRUE(made) << made.error;
  RunFor(0.25f);
  SceneNode& both = *made->Find("Both");
  EXPECT_NEAR(both.GetComponent<ImageView>()->GetColor().a, 0.75f, 1e-3f);
  // Must stay at its full value; keying both would fade the image twice over.
  EXPECT_FLOAT_EQ(both.GetComponent<FadeGroup>()->Alpha(), 1.0f) << "the graphic took the keys";
  EXPECT_NEAR(made->Find("Group")->GetComponent<FadeGroup>()->Alpha(), 0.75f, 1e-3f);
}

TEST_F(ClipPlayerTest, BrokenClipDataFailsTheLoadWithOneLine) {
  struct Case {
    const char* player;
    // The expected start of the message after the file name: a path to the offending JSON value,
    // then the reason. The case with the missing target stops after the path, leaving the reason
    // open.
    const char* where;
  };
  const Case cases[] = {
      {R"({"type": "ClipPlayer", "clips": [{"name": "a", "tracks": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]}]})",
       "/node/components/2/clips/0/tracks/0/property: expected \"position\", \"rotation\", \"scale\" or \"alpha\", got \"colour\""},
      {R"({"type": "ClipPlayer", "clips": [{"name": "a", "tracks": [{"property": "alpha", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 0}]}]}]})",
       "/node/components/2/clips/0/tracks/0/keys/1/time: key times must increase"},
      {R"({"type": "ClipPlayer", "clips": [{"name": "a", "tracks": [{"property": "scale", "keys": [{"time": 0, "value": 2}]}]}]})",
       "/node/components/2/clips/0/tracks/0/keys/0/value: expected [x, y, z], got 2"},
      {R"({"type": "ClipPlayer", "clips": [{"name": "a", "tracks": [{"property": "alpha", "keys": []}]}]})",
       "/node/components/2/clips/0/tracks/0/keys: expected a list of at least one key"},
      {R"({"type": "ClipPlayer", "clips": [{"name": "a", "tracks": [{"target": {"ref": "Hint/Nope"}, "property": "alpha", "keys": [{"time": 0, "value": 1}]}]}]})",
       "/node/components/2/clips/0/tracks/0/target/ref: "},
      {R"({"type": "ClipPlayer", "clips": [{"name": "a", "tracks": [], "speed": 2}]})",
       "/node/components/2/clips/0/speed: unknown member \"speed\""},
      {R"({"type": "ClipPlayer", "clips": [{"name": "a", "tracks": []}, {"name": "a", "tracks": []}]})",
       "/node/components/2/clips/1/name: a clip named \"a\" comes earlier in the list"},
      {R"({"type": "Animator", "controller": {"states": [{"name": "S", "clip": "swim"}]}})",
       "/node/components/2/controller/states/0/clip: no clip \"swim\" in \"clips\", and no procedural clip of that name"},
      {R"({"type": "Animator", "controller": {"states": [{"name": "S", "clip": "run"}], "transitions": [{"from": "Any", "to": "T"}]}})",
       "/node/components/2/controller/transitions/0/to: no state \"T\""},
      {R"({"type": "Animator", "controller": {"states": [{"name": "S", "clip": "run"}], "transitions": [{"from": "S", "to": "S", "conditions": [{"trigger": "Go", "value": true}]}]}})",
       "/node/components/2/controller/transitions/0/conditions/0/value: a trigger condition takes no value"},
  };
  for (const Case& c : cases) {
    auto made = Make(c.player);
    EXPECT_FALSE(made) << c.player;
    const std::string prefix = (dir / "t.json").string() + ": " + c.where;
    // Only the start is compared, so a message may carry more detail after the expected text.
    EXPECT_EQ(made.error.substr(0, prefix.size()), prefix) << made.error;
    EXPECT_EQ(made.error.find('\n'), std::string::npos);
  }
}
}  // namespace

TEST_F(AnimatorTest, AThrowingIKHookIsContainedAndADyingBehaviourGetsNoIK) {
  SceneNode& ch = Character();
  int thrown = 0, after = 0;
  // The throwing behaviour is added first, so the second one's count shows whether the pass
  // carries on after an exception.
  ch.AddComponent<IKCounter>(&thrown, true);
  IKCounter& dying = ch.AddComponent<IKCounter>(&after, false);
  Frame();
  EXPECT_EQ(thrown, 1);
  EXPECT_EQ(after, 1);  // the next behaviour still had its IK pass
  const auto& entries = world->GetServices().Log().Entries();
  // Counted after a single frame, while the hook has thrown once; the next frame makes it throw
  // again.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const auto& e) { return e.message.find("OnAnimatorIK threw: ik boom") != std::string::npos; }),
            1);
  world->Destroy(dying);  // marked now, freed at the end of the next frame
  Frame();
  EXPECT_EQ(thrown, 2);
  // Still 1, although the behaviour exists until that frame ends: being marked is enough to be
  // left out of the IK pass.
  EXPECT_EQ(after, 1);
}
