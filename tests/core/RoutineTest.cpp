/*
 * Runs routines and timed calls on one host and checks when they start, resume, stop and release
 * their memory. Time advances only through Frame and RunFor, so waits can be counted in steps of
 * 1/60 s. A Tracker local inside a routine lives in its coroutine frame, which makes
 * Tracker::alive the number of such frames not yet freed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/Tracker.h"
#include "support/WorldFixture.h"

namespace {
Routine CountFrames(int* counter, int frames) {
  Tracker t;
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame{};
    ++*counter;
  }
}

Routine Child(std::vector<std::string>* log) {
  log->push_back("child start");
  co_await NextFrame{};
  log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log) {
  log->push_back("parent start");
  // The parent resumes in the same frame in which the child ends: one Frame() logs both "child
  // end" and "parent after child".
  co_await Child(log);
  log->push_back("parent after child");
  co_await Seconds{0.5f};
  log->push_back("parent after seconds");
}
}  // namespace

class RoutineTest : public WorldFixture {
 public:
  // Built once the base fixture has its world, so a host is ready before the test body runs.
  TestHost& host = Node("host").AddComponent<TestHost>();
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndNestedRoutinesRunToTheirEnd) {
  auto h = host.StartRoutine(Parent(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  EXPECT_TRUE(world->GetScheduler().IsRunning(h));
  Frame();
  EXPECT_EQ(log.back(), "parent after child");
  // The half second starts counting in the frame just run. This covers 29 of its 30 steps, and the
  // Frame() below brings the last one.
  RunFor(0.5f - 1.0f / 60.0f);
  EXPECT_EQ(log.back(), "parent after child");
  Frame();
  EXPECT_EQ(log.back(), "parent after seconds");
  EXPECT_FALSE(world->GetScheduler().IsRunning(h));
}

TEST_F(RoutineTest, SecondsFollowTheScaledClockAndZeroWaitsOneFrame) {
  int hits = 0;
  auto r = [](int* hits, float s) -> Routine {
    co_await Seconds{s};
    ++*hits;
  };
  host.StartRoutine(r(&hits, 0));
  EXPECT_EQ(hits, 0);
  Frame();
  EXPECT_EQ(hits, 1);
  host.StartRoutine(r(&hits, std::numeric_limits<float>::quiet_NaN()));  // counts as zero
  Frame();
  EXPECT_EQ(hits, 2);
  world->GetTime().SetTimeScale(0.5f);
  host.StartRoutine(r(&hits, 1.0f));
  RunFor(1.9f);
  EXPECT_EQ(hits, 2);  // 1.9 real s = 0.95 game s
  RunFor(0.2f);
  EXPECT_EQ(hits, 3);
}

TEST_F(RoutineTest, StoppingFreesTheFrameByEveryRoute) {
  // Reset for each case: a routine of 100 frames is stopped after two, so the counter must stay at
  // 2 through two more frames.
  int counter = 0;
  struct Case {
    const char* name;
    std::function<void(RoutineTest&, RoutineHandle)> stop;
  };
  const std::vector<Case> cases = {
      {"StopRoutine", [](RoutineTest& t, RoutineHandle h) { t.host.StopRoutine(h); }},
      {"StopAllRoutines", [](RoutineTest& t, RoutineHandle) { t.host.StopAllRoutines(); }},
      {"deactivation", [](RoutineTest& t, RoutineHandle) { t.host.Node().SetActive(false); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The deactivation case leaves the node inactive, and a routine does not start on an inactive
    // host.
    host.Node().SetActive(true);
    counter = 0;
    auto h = host.StartRoutine(CountFrames(&counter, 100));
    EXPECT_EQ(Tracker::alive, 1);
    Frame(2);
    c.stop(*this, h);
    // Checked before another frame is stepped: stopping frees the coroutine frame at once.
    EXPECT_EQ(Tracker::alive, 0);
    Frame(2);
    EXPECT_EQ(counter, 2);
  }
  host.Node().SetActive(true);
  host.StartRoutine(CountFrames(&counter, 100));
  world->Destroy(host.Node());
  Frame();
  EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndItsHostsOthers) {
  int counter = 0;
  host.StartRoutine(CountFrames(&counter, 100));
  auto self = [](TestHost* h) -> Routine {
    Tracker t;
    co_await NextFrame{};
    // The call returns normally and the routine runs on to its next co_await, from which it is
    // never resumed.
    h->StopAllRoutines();  // includes this routine: it ends at this suspension point
    co_await NextFrame{};
    ADD_FAILURE() << "resumed after being stopped";
  };
  host.StartRoutine(self(&host));
  Frame(3);
  EXPECT_EQ(Tracker::alive, 0);
  EXPECT_EQ(world->GetScheduler().RunningCount(host), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveHostDoesNothing) {
  int counter = 0;
  host.Node().SetActive(false);
  // The handle reads false, and the routine passed in is released without having counted a frame.
  EXPECT_FALSE(host.StartRoutine(CountFrames(&counter, 3)));
  EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, TimedCallsByNameRunOnceDueAndCanBeCancelled) {
  auto& calls = log;
  host.Invoke("A", 0.5f, [&] { calls.push_back("A"); });
  host.Invoke("B", 0.5f, [&] { calls.push_back("B"); });
  host.InvokeRepeating("R", 0.0f, 0.25f, [&] { calls.push_back("R"); });
  EXPECT_TRUE(host.IsInvoking("A"));
  host.CancelInvoke("B");
  EXPECT_FALSE(host.IsInvoking("B"));
  RunFor(0.5f);
  // R is due at 0, 0.25 and 0.5 s and A at 0.5 s, with A running before the third R. B was
  // cancelled in time.
  EXPECT_EQ(calls, (std::vector<std::string>{"R", "R", "A", "R"}));
  host.CancelInvoke();
  RunFor(1.0f);
  EXPECT_EQ(calls.size(), 4u);
  host.Invoke("late", 0.1f, [&] { calls.push_back("late"); });
  world->Destroy(host.Node());
  // The call was due after 0.1 s, but its host is gone by then, so the count stays at 4.
  RunFor(0.5f);
  EXPECT_EQ(calls.size(), 4u);
}
