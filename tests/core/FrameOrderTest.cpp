/*
 * Steps a test world one frame at a time and compares the order in which hooks, phase callbacks,
 * routines, timed calls and tweens leave entries in the fixture's log. Hosts and callbacks write
 * to that same log, so the order of entries is the order of execution. The tests build nodes
 * first, step with Frame() and clear the log between steps, so that an expectation covers just the
 * frames since the last clear. The later tests filter the log down to one kind of entry, or read
 * the clock and the random numbers directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tween/TweenService.h"
#include "support/WorldFixture.h"

namespace {
// Starts one routine for each of four kinds of wait, plus a timed call and a tween, all from its
// first frame, so that whole-frame logs show where each of them runs.
class Recorder : public TestHost {
 public:
  using TestHost::TestHost;
  void OnFirstFrame() override {
    TestHost::OnFirstFrame();
    // StartRoutine runs a routine up to its first co_await, and Waits logs only after one, so
    // these four calls add nothing to the log themselves.
    StartRoutine(Waits(NextFrame{}, "NextFrame"));
    StartRoutine(Waits(EndOfFrame{}, "EndOfFrame"));
    StartRoutine(Waits(NextPhysicsStep{}, "NextPhysicsStep"));
    // A wait of zero seconds still suspends: its entry is missing from frame 1 and appears in
    // frame 2, as does the timed call with delay 0 below.
    StartRoutine(Waits(Seconds{0}, "Seconds"));
    Invoke("Timed", 0, [this] { log->push_back("timed call"); });
    GetWorld()
        .Tweens()
        .To([this] { return value_; }, [this](float v) { value_ = v; }, 1.0f, 10.0f)
        ->SetTarget(Ref<Object>(this))
        .OnUpdate([this] { log->push_back("tween"); });
  }
  float value_ = 0;

 private:
  template <class W>
  Routine Waits(W wait, std::string name) {
    // Two rounds matter. NextPhysicsStep and EndOfFrame resume in frames 1 and 2 and are then
    // finished, while NextFrame and Seconds first resume in frame 2 and still wait when frame 3
    // begins. Their silence there shows that a marked host's routines are not resumed.
    for (int i = 0; i < 2; ++i) {
      co_await wait;
      log->push_back("routine " + name);
    }
  }
};
}  // namespace

using FrameOrderTest = WorldFixture;

TEST_F(FrameOrderTest, HooksAndWaitsRunInTheFrameOrder) {
  // The handles must be kept for the whole test, because dropping a PhaseHook removes its
  // callback.
  std::vector<PhaseHook> hooks;
  auto phase = [&](FramePhase p, const char* name) {
    hooks.push_back(world->AddPhaseHook(p, [this, name] { log.push_back(name); }));
  };
  phase(FramePhase::Input, "input");
  phase(FramePhase::Physics, "physics");
  phase(FramePhase::Animation, "animation");
  phase(FramePhase::IK, "ik");
  phase(FramePhase::CameraRig, "camera rig");
  phase(FramePhase::Render, "render");
  phase(FramePhase::SceneLoading, "scene loading");

  SceneNode& n = Node("rec");
  n.AddComponent<Recorder>(&log, "r");
  // Both hooks have run by the time AddComponent returns, before any frame is stepped.
  EXPECT_EQ(log, (std::vector<std::string>{"r.OnCreated", "r.OnEnable"}));
  log.clear();

  Frame();  // frame 1: first frame, the routines start and wait
  // The routines start in OnFirstFrame, ahead of the physics step and the end of the frame, so
  // those two waits resume within this same frame.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "input", "r.OnFirstFrame", "r.FixedUpdate", "physics",
                     "routine NextPhysicsStep", "r.Update", "tween",
                     "animation", "ik", "r.LateUpdate", "camera rig", "render",
                     "routine EndOfFrame", "scene loading"}));
  log.clear();

  Frame();  // frame 2: every wait resumes in its phase
  // Between Update and the animation phase the order is fixed: routines in the order they were
  // started, then timed calls, then tweens.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "input", "r.FixedUpdate", "physics", "routine NextPhysicsStep", "r.Update",
                     "routine NextFrame", "routine Seconds", "timed call", "tween", "animation", "ik",
                     "r.LateUpdate", "camera rig", "render", "routine EndOfFrame",
                     "scene loading"}));
  log.clear();

  world->Destroy(n);
  Frame();  // frame 3: marked, so no more hooks and no more routines, then the node goes
  // The disable and destroy hooks come after rendering but before scene loading. The tween still
  // logs once, as its target exists until then.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "input", "physics", "tween", "animation", "ik", "camera rig", "render",
                     "r.OnDisable", "r.OnDestroyed", "scene loading"}));
}

TEST_F(FrameOrderTest, EndOfFrameWaitsRunBeforeDeferredDestructionsAndSkipMarkedHosts) {
  auto& watcher = Node("watcher").AddComponent<TestHost>();
  auto& doomed = Node("doomed").AddComponent<TestHost>(&log, "doomed");
  Frame();
  Ref<SceneNode> doomedNode(&doomed.Node());
  // The pointers are passed as parameters, which are copied into the coroutine frame. Captures
  // would stay in the lambda object, a temporary gone at the end of this statement, before the
  // routine resumes.
  watcher.StartRoutine([](std::vector<std::string>* log, Ref<SceneNode>* node) -> Routine {
    co_await EndOfFrame{};
    log->push_back(std::string("watcher at end of frame: doomed ") + (node->Get() ? "present" : "freed"));
  }(&log, &doomedNode));
  doomed.StartRoutine([](std::vector<std::string>* log) -> Routine {
    co_await EndOfFrame{};
    log->push_back("doomed routine");  // would read an object the frame has already taken away
  }(&log));
  doomed.Invoke("late", 0, [this] { log.push_back("doomed timed call"); });
  log.clear();
  world->Destroy(doomed.Node());
  Frame();
  // The watcher's entry comes first and says "present", so the node is freed only after the
  // end-of-frame waits. The marked host's own routine and timed call leave no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"watcher at end of frame: doomed present", "doomed.OnDisable",
                                           "doomed.OnDestroyed"}));
  EXPECT_FALSE(doomedNode);
}

TEST_F(FrameOrderTest, ObjectsCreatedDuringAFrameGetTheirFirstFrameOnTheNext) {
  struct Spawner : Behaviour {
    std::vector<std::string>* log;
    bool spawned = false;
    void Update() override {
      if (spawned) return;
      spawned = true;
      auto& child = GetWorld().CreateNode("child").AddComponent<TestHost>();
      // The log is attached after AddComponent, so the child's OnCreated and OnEnable go
      // unrecorded. The log staying empty after the first frame thus also shows that the child
      // gets no LateUpdate in the frame that created it.
      child.log = log;
      child.label = "child";
    }
  };
  Node().AddComponent<Spawner>().log = &log;
  Frame();
  EXPECT_TRUE(log.empty());
  Frame();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "child.OnFirstFrame");
}

TEST_F(FrameOrderTest, AnIdleUpdateIsPassedOverAndWakesInItsPlace) {
  struct Dozer : TestHost {
    using TestHost::TestHost;
    void Update() override {
      TestHost::Update();
      SetUpdateIdle(true);  // nothing more to do until woken
    }
    void Wake() { SetUpdateIdle(false); }
  };
  auto& a = Node("a").AddComponent<Dozer>(&log, "a");
  Node("b").AddComponent<TestHost>(&log, "b");
  auto frameUpdates = [&] {
    log.clear();
    Frame();
    // "FixedUpdate" also ends with "Update", so it has to be dropped by a test of its own;
    // "LateUpdate" is kept.
    std::erase_if(log, [](const std::string& e) { return !e.ends_with("Update") || e.ends_with("FixedUpdate"); });
    return log;
  };
  EXPECT_EQ(frameUpdates(), (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  // Idling skips Update alone: a still gets its LateUpdate.
  EXPECT_EQ(frameUpdates(), (std::vector<std::string>{"b.Update", "a.LateUpdate", "b.LateUpdate"}));
  a.Wake();
  EXPECT_EQ(frameUpdates(), (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// A disabled behaviour waits for its first frame in its place: one registered meanwhile by
// another's first frame comes after it.
TEST_F(FrameOrderTest, FirstFramesKeepTheirOrderWhileSomeWait) {
  struct Spawner : TestHost {
    using TestHost::TestHost;
    void OnFirstFrame() override {
      TestHost::OnFirstFrame();
      // Created in the middle of the first-frame pass, so this host's own first frame falls in the
      // next frame, behind the one that is still waiting.
      GetWorld().CreateNode("late").AddComponent<TestHost>(log, "late");
    }
  };
  auto& waiting = Node("w").AddComponent<TestHost>(&log, "waiting");
  waiting.SetEnabled(false);
  Node("s").AddComponent<Spawner>(&log, "spawner");
  auto firstFrames = [&] {
    log.clear();
    Frame();
    std::erase_if(log, [](const std::string& e) { return !e.ends_with("OnFirstFrame"); });
    return log;
  };
  EXPECT_EQ(firstFrames(), std::vector<std::string>{"spawner.OnFirstFrame"});
  waiting.SetEnabled(true);
  EXPECT_EQ(firstFrames(), (std::vector<std::string>{"waiting.OnFirstFrame", "late.OnFirstFrame"}));
  EXPECT_TRUE(firstFrames().empty());
}

TEST_F(FrameOrderTest, InactiveBehavioursAreCreatedWhenFirstActivated) {
  SceneNode& parent = Node("p");
  parent.SetActive(false);
  SceneNode& child = Node("c", &parent);
  auto& h = child.AddComponent<TestHost>();
  // Nothing is missed by attaching the log this late: under an inactive parent AddComponent runs
  // no hooks.
  h.log = &log;
  Frame(2);
  EXPECT_TRUE(log.empty());
  parent.SetActive(true);
  // SetActive runs the creation and enable hooks before it returns; no frame is needed.
  EXPECT_EQ(log, (std::vector<std::string>{"host.OnCreated", "host.OnEnable"}));
  Frame();
  EXPECT_EQ(log[2], "host.OnFirstFrame");
  log.clear();
  h.SetEnabled(false);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"host.OnDisable"}));
}

TEST_F(FrameOrderTest, ClockScalesAndCountsFrames) {
  auto& t = world->GetTime();
  Frame(3);
  EXPECT_EQ(t.FrameCount(), 3u);
  EXPECT_NEAR(t.TimeSinceStart(), 3.0 / 60.0, 1e-6);
  t.SetTimeScale(0.5f);
  Frame();
  // One step is 1/60 s, so at half scale the delta is about 0.00833 s.
  EXPECT_NEAR(t.DeltaTime(), 0.5f / 60.0f, 1e-7);
  world->Step(10.0f);  // a stall is clamped
  EXPECT_LE(t.UnscaledDeltaTime(), t.MaximumDeltaTime());
  t.SetTargetFrameRate(60);
  EXPECT_EQ(t.TargetFrameRate(), 60);

  // Equal seeds give equal sequences. The upper bound is exclusive, so Range(3, 6) yields 3, 4 or
  // 5, and an empty range such as (4, 4) yields its lower bound.
  Random a(7), b(7);
  for (int i = 0; i < 20; ++i) {
    const int v = a.Range(3, 6);
    EXPECT_EQ(v, b.Range(3, 6));
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
  }
  EXPECT_EQ(a.Range(4, 4), 4);
}

TEST_F(FrameOrderTest, RemovingPhaseHooksMidRunLeavesTheRestOfTheRun) {
  PhaseHook first, second, third;
  // The first hook drops itself and the second while the phase runs; what it captured must
  // outlive its own call (ASan watches the string).
  first = world->AddPhaseHook(FramePhase::Render, [this, &first, &second, name = std::string("first")] {
    first.Remove();
    second.Remove();
    log.push_back(name);
  });
  second = world->AddPhaseHook(FramePhase::Render, [this] { log.push_back("second"); });
  third = world->AddPhaseHook(FramePhase::Render, [this] { log.push_back("third"); });
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
  EXPECT_FALSE(first.Active());
  log.clear();

  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"third"}));
  log.clear();

  // Dropping the handle removes the hook; a moved-from handle removes nothing.
  PhaseHook moved = std::move(third);
  // The registration now belongs to "moved", so overwriting the emptied handle leaves the callback
  // in place.
  third = PhaseHook();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"third"}));
  log.clear();
  moved = PhaseHook();
  Frame();
  EXPECT_TRUE(log.empty());
}
