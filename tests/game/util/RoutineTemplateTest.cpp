/*
 * Checks the routine helpers for lerps, fades, scaling, waits and repeats, and the chains that run
 * them one after another. Each helper starts a routine on a host behaviour and reports through
 * callbacks, which the fixture collects as values and end counts. Tests step the world by fixed
 * frame times and compare which report came in which frame, since much of the contract is whether
 * something happens inside the call, in the same frame or one frame later. Chain tests add the
 * frame of each step's first report.
 */
#include "game/util/RoutineTemplate.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/GraphicView.h"
#include "support/WorldFixture.h"

namespace {
constexpr float kStep = 0.25f;  // exact in binary, so summed frame times stay exact

class RoutineGraphic : public GraphicView {};

// Runs a callback from a chosen hook once, to start routines from inside a frame.
class RoutineHookHost : public Behaviour {
 public:
  std::function<void()> onFirstFrame;
  std::function<void()> onLateUpdate;
  void OnFirstFrame() override { Fire(onFirstFrame); }
  void LateUpdate() override { Fire(onLateUpdate); }

 private:
  // The callback is moved out and the slot cleared before the call. LateUpdate runs each frame, so
  // without clearing it would fire again, and clearing after the call would wipe a callback that
  // the running one had just set.
  static void Fire(std::function<void()>& fn) {
    if (!fn) return;
    auto f = std::move(fn);
    fn = nullptr;
    f();
  }
};

class RoutineTemplateTest : public WorldFixture {
 protected:
  // Members are initialised in declaration order, so the node has to stand before the host that is
  // added to it.
  SceneNode& hostNode = Node("host");
  TestHost& host = hostNode.AddComponent<TestHost>();
  std::vector<float> values;
  int ends = 0;

  RoutineTemplate::FloatCallback Record() {
    return [this](float v) { values.push_back(v); };
  }
  RoutineTemplate::Callback CountEnd() {
    return [this] { ++ends; };
  }
  // One step is a quarter of a second, so a 0.5 s routine takes two steps.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->Step(kStep);
  }
  std::uint64_t FrameNo() const { return world->GetTime().FrameCount(); }
  std::size_t Running() const { return world->GetScheduler().RunningCount(host); }
};

TEST_F(RoutineTemplateTest, LerpOfZeroOrNegativeTimeReportsEndInsideTheCall) {
  for (float time : {0.0f, -1.0f}) {
    values.clear();
    ends = 0;
    // With no time to run, only the target is reported; the start value 3 is skipped.
    RoutineTemplate::LerpRoutine(host, time, 3.0f, 7.0f, Record(), CountEnd());
    EXPECT_EQ(values, std::vector<float>{7.0f}) << "time " << time;
    EXPECT_EQ(ends, 1) << "time " << time;
    Step();
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(Running(), 0u);
  }
}

TEST_F(RoutineTemplateTest, LerpLandsExactlyOnToAfterALongLastFrameThenEnds) {
  RoutineTemplate::LerpRoutine(host, 0.5f, 0.0f, 10.0f, Record(), CountEnd());
  EXPECT_EQ(values, std::vector<float>{0.0f});
  world->Step(0.2f);
  world->Step(0.3f);  // overshoots the time by 0.0
  EXPECT_EQ(values.size(), 3u);
  // 0.2 s of 0.5 s is 40 % of the way from 0 to 10.
  EXPECT_FLOAT_EQ(values[1], 4.0f);
  EXPECT_EQ(values.back(), 10.0f);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Running(), 1u) << "one zero-second wait follows the end callback";
  Step();
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTemplateTest, LerpsLandExactlyOnEndsThatFloatsCannotReachByTheFormula) {
  // from + (to - from) * 1 misses these ends by an ulp; the last report must still be `to`.
  const std::vector<std::pair<float, float>> ends = {{0.02f, 0.1f}, {3.0f, -0.1f}, {1.0f, 0.1f}};
  for (auto [from, to] : ends) {
    values.clear();
    RoutineTemplate::LerpRoutine(host, 0.1f, from, to, Record());
    RunFor(0.2f);
    EXPECT_EQ(values.back(), to) << from << " -> " << to;
  }
  auto& g = Node("g").AddComponent<RoutineGraphic>();
  g.SetColor({1, 1, 1, 1});
  RoutineTemplate::ChangeAlpha(host, 0.1f, g, 0.1f);
  SceneNode& n = Node("n");
  n.SetLocalScale(Vec3(0.02f));
  RoutineTemplate::ScaleTo(host, n, Vec3(0.1f), 0.1f);
  // Fades and scalings offer no value callback here, so the same rule of an exact end is checked
  // on the colour and the scale they write.
  RunFor(0.2f);
  EXPECT_EQ(g.GetColor().a, 0.1f);
  EXPECT_EQ(n.LocalScale(), Vec3(0.1f));
}

// One row of the settings table: frames counts the quarter-second steps after the call up to the
// one that should bring the last report.
struct LerpCase {
  const char* name;
  Settings settings;
  float time;
  int frames;
  std::vector<float> values;  // every report, the one inside the call first
  int ends;
};

TEST_F(RoutineTemplateTest, LerpSettingsShapeTheReportedSequence) {
  // How the longer rows add up: the ping-pong waits two frames, rises for two and falls for two,
  // with a single end after the way back. The repeat lerps for two frames, pauses for two and
  // lerps again, with an end after each pass. The ease-in-out curve is 3t^2 - 2t^3, so t = 0.25
  // gives 0.1875 - 0.03125 = 0.15625. The custom curve reaches 2 at its end, so the last report is
  // 2 and not the target 1.
  const std::vector<LerpCase> cases = {
      {"defaults", Settings(), 0.5f, 2, {0, 0.5f, 1}, 1},
      {"delay reported once before", Settings(true, 0.5f, false, false, 0), 0.5f, 4,
       {0, 0, 0.5f, 1}, 1},
      {"delay not reported", Settings(false, 0.5f, false, false, 0), 0.5f, 4, {0, 0.5f, 1}, 1},
      {"ping-pong after a delay", Settings(false, 0.5f, true, false, 0), 0.5f, 6,
       {0, 0.5f, 1, 0.5f, 0}, 1},
      {"repeat with interval", Settings(false, 0, false, true, 0.5f), 0.5f, 6,
       {0, 0.5f, 1, 0, 0.5f, 1}, 2},
      {"ease-in-out curve", Settings(false, 0, false, false, 0, Settings::EaseInOutCurve()), 1.0f,
       4, {0, 0.15625f, 0.5f, 0.84375f, 1}, 1},
      {"custom curve extrapolates", Settings(false, 0, false, false, 0, Curve::Linear(0, 0, 1, 2)),
       0.5f, 2, {0, 1, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    values.clear();
    ends = 0;
    // The repeating row does not end by itself, so its routine must be stopped before the next row
    // or it would keep adding values.
    host.StopAllRoutines();
    RoutineTemplate::LerpRoutine(host, c.time, 0.0f, 1.0f, Record(), CountEnd(), c.settings);
    // The last frame is stepped apart so that the end callback can be pinned to it.
    Step(c.frames - 1);
    const int endsBeforeLast = ends;
    Step();
    ASSERT_EQ(values.size(), c.values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_FLOAT_EQ(values[i], c.values[i]) << i;
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(ends - endsBeforeLast, 1) << "the last frame calls the end callback";
  }
}

TEST_F(RoutineTemplateTest, StoppingMidLerpKeepsTheValueAndSkipsTheEndCallback) {
  const std::vector<std::pair<const char*, std::function<void(RoutineItem&)>>> stops = {
      {"host stops all", [this](RoutineItem&) { host.StopAllRoutines(); }},
      {"node deactivated", [this](RoutineItem&) { hostNode.SetActive(false); }},
      {"item stopped", [](RoutineItem& item) { item.Stop(); }},
  };
  for (const auto& [name, stop] : stops) {
    SCOPED_TRACE(name);
    // The deactivating case leaves the node off, and the next routine needs an active host.
    hostNode.SetActive(true);
    values.clear();
    ends = 0;
    RoutineItem item = RoutineTemplate::LerpRoutine(host, 1.0f, 0.0f, 1.0f, Record(), CountEnd());
    Step();
    stop(item);
    // The lerp had three steps to go, so eight would have finished it if it were still running.
    Step(8);
    EXPECT_EQ(values, (std::vector<float>{0, 0.25f}));
    EXPECT_EQ(ends, 0);
  }
}

TEST_F(RoutineTemplateTest, ChangeAlphaKeepsTheColourAndEndsOnTheTargetAlpha) {
  auto& graphic = Node("graphic").AddComponent<RoutineGraphic>();
  bool rgbKept = true;
  RoutineTemplate::ChangeAlpha(host, 0.2f, graphic, 0.0f, CountEnd());
  // 0.2 s takes about 12 frames; the limit of 14 leaves a little slack and keeps a fade that never
  // ends from hanging the test.
  for (int i = 0; i < 14 && ends == 0; ++i) {
    Frame();
    const Color c = graphic.GetColor();
    rgbKept = rgbKept && c.r == 1.0f && c.g == 1.0f && c.b == 1.0f;
  }
  EXPECT_TRUE(rgbKept);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(graphic.GetColor().a, 0.0f);

  // The start colour is read at the call, and the fade runs channel by channel from it.
  graphic.SetColor(Color(0.2f, 0.4f, 0.6f, 0.8f));
  RoutineTemplate::ChangeAlpha(host, 0.5f, graphic, 0.4f);
  Step();
  // Halfway from 0.8 to 0.4. The colour channels have equal start and end values, so they stay
  // put.
  EXPECT_FLOAT_EQ(graphic.GetColor().a, 0.6f);
  Step();
  EXPECT_EQ(graphic.GetColor(), Color(0.2f, 0.4f, 0.6f, 0.4f));
}

TEST_F(RoutineTemplateTest, ChangeAlphaOnADestroyedGraphicWritesNothing) {
  SceneNode& node = Node("graphic");
  RoutineTemplate::ChangeAlpha(host, 0.5f, node.AddComponent<RoutineGraphic>(), 0.0f, CountEnd());
  // Only the graphic goes; the host lives on, so the fade runs its full time and still calls its
  // end callback.
  world->Destroy(node);
  Step(3);
  EXPECT_EQ(ends, 1);
}

TEST_F(RoutineTemplateTest, WaitAndDoNeverCallsBackInsideTheCall) {
  // Pairs of wait time and the frame of the callback. 0.5 s is reached exactly in frame 2, while
  // 0.6 s falls between 0.50 and 0.75 and so waits for frame 3. Zero and negative times still take
  // one frame.
  const std::vector<std::pair<float, std::uint64_t>> cases = {{0.0f, 1}, {-1.0f, 1}, {0.5f, 2}, {0.6f, 3}};
  for (auto [time, frame] : cases) {
    std::vector<std::uint64_t> calls;
    const std::uint64_t start = FrameNo();
    // The callback refers to locals of this loop pass, so it has to run before the pass ends; the
    // four steps below cover the longest wait.
    RoutineTemplate::WaitAndDoRoutine(host, time, [&] { calls.push_back(FrameNo() - start); });
    EXPECT_TRUE(calls.empty()) << "time " << time;
    Step(4);
    EXPECT_EQ(calls, std::vector<std::uint64_t>{frame}) << "time " << time;
  }
}

TEST_F(RoutineTemplateTest, DoAfterNextFrameCallsBackInTheFollowingFrame) {
  auto& hooks = Node("hooks").AddComponent<RoutineHookHost>();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;  // (asked in, called in)
  auto ask = [&] {
    const std::uint64_t asked = FrameNo();
    // The frame number is captured by value because the callback runs after ask has returned.
    RoutineTemplate::DoAfterNextFrameRoutine(hooks, [&, asked] { calls.emplace_back(asked, FrameNo()); });
  };
  // Asks from two different points of a frame, the first-frame hook and later LateUpdate; the
  // delay has to be one frame from both.
  hooks.onFirstFrame = ask;
  Frame(2);
  hooks.onLateUpdate = ask;
  Frame(3);
  ASSERT_EQ(calls.size(), 2u);
  for (auto [asked, called] : calls) EXPECT_EQ(called, asked + 1);
}

TEST_F(RoutineTemplateTest, ScaleToWritesOnlyTheSelectedAxes) {
  SceneNode& target = Node("scaled");
  target.SetLocalScale(Vec3(1.0f));
  RoutineTemplate::ScaleTo(host, target, Vec3(2.0f), 0.5f, Axis::X, CountEnd());
  Step();
  // Changes y in the middle of an X-only scaling. Writing back the whole vector would undo this,
  // so the final 5 shows that the other axes are left alone.
  target.SetLocalScale(Vec3(target.LocalScale().x, 5.0f, target.LocalScale().z));
  Step();
  EXPECT_EQ(target.LocalScale(), Vec3(2.0f, 5.0f, 1.0f));
  EXPECT_EQ(ends, 1);

  // The target is (2, 3, 4), so each changed component shows which axis was written. The value 7
  // matches no axis and changes nothing.
  const std::vector<std::pair<Axis, Vec3>> cases = {
      {Axis::X, {2, 1, 1}},  {Axis::Y, {1, 3, 1}},  {Axis::Z, {1, 1, 4}},
      {Axis::XY, {2, 3, 1}}, {Axis::XZ, {2, 1, 4}}, {Axis::YZ, {1, 3, 4}},
      {Axis::ALL, {2, 3, 4}}, {static_cast<Axis>(7), {1, 1, 1}},
  };
  for (auto [axis, expected] : cases) {
    target.SetLocalScale(Vec3(1.0f));
    // With zero time the target is written inside the call, so no step is needed before the check.
    RoutineTemplate::ScaleTo(host, target, Vec3(2, 3, 4), 0.0f, axis);
    EXPECT_EQ(target.LocalScale(), expected) << static_cast<int>(axis);
  }
}

TEST_F(RoutineTemplateTest, CountedRepeatCallsAfterEachIntervalThenEnds) {
  std::vector<std::string> log;
  auto at = [&](const std::string& what) {
    // to_string prints six decimals, so 0.5 becomes "0.500000" and the first four characters leave
    // "0.50".
    log.push_back(what + "@" + std::to_string(world->GetTime().TimeSinceStart()).substr(0, 4));
  };
  RoutineTemplate::RepeatRoutine(host, 3, 0.5f, [&](int i) { at(std::to_string(i)); },
                                 [&] { at("end"); });
  // The counted form waits one interval before its first call, unlike the endless form.
  EXPECT_TRUE(log.empty());
  Step(10);
  // Indices start at 0, and the end follows the last call in the same frame without another
  // interval.
  EXPECT_EQ(log, (std::vector<std::string>{"0@0.50", "1@1.00", "2@1.50", "end@1.50"}));

  for (int repetitions : {0, -2}) {
    log.clear();
    RoutineTemplate::RepeatRoutine(host, repetitions, 0.5f, [&](int i) { at(std::to_string(i)); },
                                   [&] { at("end"); });
    // Without repetitions the end callback runs inside the call: no step has been made yet.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().substr(0, 3), "end");
  }
}

TEST_F(RoutineTemplateTest, EndlessRepeatCallsInsideTheCallThenEveryInterval) {
  std::vector<std::pair<int, double>> calls;
  RoutineTemplate::RepeatRoutine(host, 2.0f, [&](int i) {
    calls.emplace_back(i, world->GetTime().TimeSinceStart());
  });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(0, 0.0));
  // Long enough for the calls at 2, 4 and 6 s but short of the one at 8 s.
  Step(26);  // 6.5 s
  EXPECT_EQ(calls, (std::vector<std::pair<int, double>>{{0, 0.0}, {1, 2.0}, {2, 4.0}, {3, 6.0}}));
  EXPECT_EQ(Running(), 1u);
}

TEST_F(RoutineTemplateTest, CopiedItemIsUnstartedAndStartsAFreshBody) {
  int calls = 0;
  // Zero repetitions finish inside the call, so each start adds exactly one to calls.
  RoutineItem first = RoutineTemplate::RepeatRoutine(host, 0, 0.0f, nullptr, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  RoutineItem copy(first);
  EXPECT_FALSE(copy.Handle());
  copy.Stop();  // nothing to stop
  // Every Start runs a new body: one call from the original and two from here make three.
  copy.Start();
  copy.Start();
  EXPECT_EQ(calls, 3);

  RoutineItem waiting = RoutineTemplate::WaitAndDoRoutine(host, 1.0f, [&] { ++calls; });
  EXPECT_TRUE(waiting.IsRunning());
  // The copy gets a wait of its own and leaves the original running, so after 1 s both call back
  // and calls goes from 3 to 5.
  RoutineItem again(waiting);
  again.Start();
  Step(4);
  EXPECT_EQ(calls, 5);
  EXPECT_FALSE(waiting.IsRunning());
  EXPECT_TRUE(waiting.Handle()) << "the handle is kept after the routine ends";
}

TEST_F(RoutineTemplateTest, ItemsOfADestroyedHostDoNothing) {
  SceneNode& other = Node("other");
  auto& gone = other.AddComponent<TestHost>();
  RoutineItem item(gone, [] { return Routine(); }, false);
  // The host is gone at once, without a frame in between, while the item still exists. Start and
  // Stop therefore have to notice this themselves.
  world->DestroyImmediate(other);
  item.Start();
  item.Stop();
  EXPECT_FALSE(item.Handle());
  EXPECT_FALSE(item.IsRunning());
}

// Chains.

class RoutineChainTest : public RoutineTemplateTest {
 protected:
  // Frame of the first report of each step, by step name.
  std::vector<std::pair<std::string, std::uint64_t>> firstReports;
  // The step name is captured by value since the callback outlives this call. Later reports of the
  // same step are ignored.
  RoutineTemplate::FloatCallback Note(std::string step) {
    return [this, step](float) {
      if (!FirstReport(step)) firstReports.emplace_back(step, FrameNo());
    };
  }
  // An empty result means that the step has not reported yet. A plain number could not say so,
  // because frame 0 is a valid answer.
  std::optional<std::uint64_t> FirstReport(const std::string& step) const {
    for (auto& r : firstReports)
      if (r.first == step) return r.second;
    return std::nullopt;
  }
};

// Name and seconds are taken by value so that the coroutine keeps its own copies across the wait.
// The log and the clock are references and must outlive the routine.
Routine ChainStepCor(std::vector<std::string>& log, const Time& clock, std::string name, float seconds) {
  log.push_back(name + " starts " + std::to_string(clock.FrameCount()));
  co_await Seconds{seconds};
  log.push_back(name + " ends " + std::to_string(clock.FrameCount()));
}

TEST_F(RoutineChainTest, EachStepStartsInTheFrameThePreviousOneEnds) {
  std::vector<std::string> log;
  auto step = [&](std::string name, float seconds) {
    // The item holds a function that makes the routine, not a running one, so the body first runs
    // when the chain reaches this step.
    return RoutineChainItem::Create(host, [&log, this, name, seconds] {
      return ChainStepCor(log, world->GetTime(), name, seconds);
    });
  };
  auto head = step("a", 0.5f);
  head->Start();
  // Then returns the item just added, so calling it on the result appends to the end of the chain.
  auto second = head->Then(step("b", 0.25f));
  auto third = second->Then(step("c", 0.75f));
  // The link back is weak, so two neighbouring items do not keep each other alive.
  EXPECT_EQ(second->parentItem.lock(), head);
  EXPECT_EQ(head->nextItem, second);
  Step(10);
  // In quarter-second frames the steps last 2, 1 and 3, so they end in frames 2, 3 and 6, each in
  // the frame where the next one starts.
  EXPECT_EQ(log, (std::vector<std::string>{"a starts 0", "a ends 2", "b starts 2", "b ends 3",
                                           "c starts 3", "c ends 6"}));
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineChainTest, LerpAndScaleStepsFollowEachOther) {
  SceneNode& scaled = Node("scaled");
  std::vector<std::uint64_t> endFrames;
  auto ended = [&] { endFrames.push_back(FrameNo()); };
  // The flag after the host starts the head at once; the later steps pass false and wait for the
  // chain to start them.
  auto head = RoutineTemplate::LerpRoutine(host, true, 0.5f, 0.0f, 1.0f, Note("a"), ended);
  head->Then(RoutineTemplate::LerpRoutine(host, false, 0.75f, Vec3(0.0f), Vec3(1.0f),
                                          [n = Note("b")](const Vec3& v) { n(v.x); }, ended))
      ->Then(RoutineTemplate::ScaleTo(host, false, scaled, Vec3(3.0f), 0.25f, Axis::ALL, ended));
  EXPECT_EQ(FirstReport("a"), 0u) << "the head's first step runs inside the call";
  EXPECT_FALSE(FirstReport("b"));
  Step(12);
  ASSERT_EQ(endFrames.size(), 3u);
  // A lerp routine ends one zero-second wait after its end callback.
  EXPECT_EQ(FirstReport("b"), endFrames[0] + 1);
  // One frame is the second lerp's closing wait and the other is the 0.25 s of the scaling itself.
  EXPECT_EQ(endFrames[2], endFrames[1] + 2) << "the scaling starts when the second step ends";
  EXPECT_EQ(scaled.LocalScale(), Vec3(3.0f));
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineChainTest, StoppingTheHostNeverStartsTheLaterSteps) {
  // After one step the head is still running. After four the second step is under way: the head
  // ends in frame 2, its closing wait ends in frame 3, and frame 4 brings the second step's
  // halfway value.
  for (int stopAfter : {1, 4}) {
    SCOPED_TRACE(stopAfter);
    firstReports.clear();
    values.clear();
    auto head = RoutineTemplate::LerpRoutine(host, true, 0.5f, 0.0f, 1.0f, Note("a"));
    head->Then(RoutineTemplate::LerpRoutine(host, false, 0.5f, 0.0f, 1.0f, Record()))
        ->Then(RoutineTemplate::LerpRoutine(host, false, 0.5f, 0.0f, 1.0f, Note("c")));
    Step(stopAfter);
    host.StopAllRoutines();
    const auto reported = values;
    Step(20);
    EXPECT_EQ(values, reported) << "the running step stays where it is";
    EXPECT_FALSE(FirstReport("c"));
    EXPECT_EQ(Running(), 0u);
  }
}

TEST_F(RoutineChainTest, ThenStopsARunningItemAndRunsItAgainInTheChain) {
  int waits = 0;
  RoutineItem running = RoutineTemplate::WaitAndDoRoutine(host, 0.25f, [&] { ++waits; });
  auto head = RoutineTemplate::LerpRoutine(host, true, 0.25f, 0.0f, 1.0f, Record());
  // The wait is under way but has not called back yet. If the original kept running beside the
  // chain's copy, waits would reach 2.
  head->Then(running);
  EXPECT_FALSE(running.IsRunning());
  Step(6);
  EXPECT_EQ(waits, 1) << "only the chain's copy calls back";
}
}  // namespace
