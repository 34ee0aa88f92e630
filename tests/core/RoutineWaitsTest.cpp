// Predicate waits and routines that throw: both run under ASan in the sanitizer suite.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/scene/AsyncOperation.h"
#include "core/services/Services.h"
#include "support/Tracker.h"
#include "support/WorldFixture.h"

namespace {
// Every documented form of a predicate wait, with captures that own heap memory.
Routine NamedLambda(std::string name, std::shared_ptr<int> flag, std::vector<std::string>* log) {
  // The captured string and shared pointer must stay alive for as long as the routine waits, and
  // be released just once. A double release or a leak shows in the flag's use count or under ASan.
  auto ready = [name, flag] { return *flag > 0 && !name.empty(); };
  co_await WaitUntil{ready};
  log->push_back("named lambda " + name);
}
Routine StdFunction(std::string name, std::shared_ptr<int> flag, std::vector<std::string>* log) {
  // Same wait through a type-erased callable, which WaitUntil has to accept as well as a plain
  // lambda.
  std::function<bool()> ready = [name, flag] { return *flag > 0 && !name.empty(); };
  co_await WaitUntil{ready};
  log->push_back("std::function " + name);
}
Routine NamedWait(std::string name, std::shared_ptr<int> flag, std::vector<std::string>* log) {
  auto ready = [name, flag] { return *flag > 0 && !name.empty(); };
  WaitUntil wait{ready};
  // Awaits a named object and not a temporary, so the wait itself is a local that lives on in the
  // coroutine frame.
  co_await wait;
  log->push_back("named wait " + name);
}
Routine InPlace(int* flag, std::vector<std::string>* log) {
  // Here the predicate exists only inside the co_await expression and must survive the suspension
  // with it.
  co_await WaitUntil{[flag] { return *flag > 0; }};
  log->push_back("in place");
}
Routine Operation(std::shared_ptr<AsyncOperation> op, std::vector<std::string>* log) {
  co_await op->Wait();
  log->push_back("operation");
}
}  // namespace

class RoutineWaitsTest : public WorldFixture {
 public:
  TestHost& host = Node("host").AddComponent<TestHost>();
  const DebugLog& Debug() { return world->GetServices().Log(); }
  void SetUp() override { world->GetServices().Log().SetEcho(false); }
};

TEST_F(RoutineWaitsTest, PredicateWaitsThatOwnTheirCapturesResumeOnceAndFreeThemOnce) {
  // Long enough that the string allocates; a short one could be stored inside the object and hide
  // a memory error.
  const std::string name = "a name long enough to live on the heap, not in the string";
  auto flag = std::make_shared<int>(0);
  int plain = 0;
  auto op = std::make_shared<AsyncOperation>();
  host.StartRoutine(NamedLambda(name, flag, &log));
  host.StartRoutine(StdFunction(name, flag, &log));
  host.StartRoutine(NamedWait(name, flag, &log));
  host.StartRoutine(InPlace(&plain, &log));
  host.StartRoutine(Operation(op, &log));
  // The predicates are false for three frames, so the routines have to stay suspended with their
  // captures held.
  Frame(3);
  EXPECT_TRUE(log.empty());
  EXPECT_GT(flag.use_count(), 1) << "the waits hold their predicates";
  *flag = 1;
  plain = 1;
  op->Succeed(nullptr);
  Frame();
  // Routines whose waits come true in the same frame resume in the order they were started.
  EXPECT_EQ(log, (std::vector<std::string>{"named lambda " + name, "std::function " + name,
                                           "named wait " + name, "in place", "operation"}));
  // The one owner left is the test's own variable.
  EXPECT_EQ(flag.use_count(), 1) << "every capture released exactly once";
  EXPECT_EQ(world->GetScheduler().RunningCount(), 0u);
}

TEST_F(RoutineWaitsTest, APredicateThatStopsItsOwnRoutineEndsItThere) {
  struct Case {
    const char* name;
    std::function<void(TestHost&)> stop;
    // Expected number of resumptions after the predicate has returned true.
    int resumes;  // a host only marked for destruction still runs its routines this frame
  };
  const std::vector<Case> cases = {
      {"stops every routine of its host", [](TestHost& h) { h.StopAllRoutines(); }, 0},
      {"deactivates its host", [](TestHost& h) { h.Node().SetActive(false); }, 0},
      {"destroys its host at once", [](TestHost& h) { h.GetWorld().DestroyImmediate(h.Node()); }, 0},
      {"destroys its host", [](TestHost& h) { h.GetWorld().Destroy(h.Node()); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case, because the cases stop, deactivate or destroy it.
    auto& h = Node("waiter").AddComponent<TestHost>();
    int resumed = 0;
    auto wait = [](TestHost* self, const Case* cs, int* resumed) -> Routine {
      Tracker t;
      // Returns true after stopping, so the condition itself always allows a resumption. If the
      // routine does not go on, it is because it was stopped.
      auto stopThenAgree = [self, cs] {
        cs->stop(*self);
        return true;
      };
      co_await WaitUntil{stopThenAgree};
      ++*resumed;
    };
    h.StartRoutine(wait(&h, &c, &resumed));
    Frame(2);  // must not touch freed memory (ASan)
    EXPECT_EQ(resumed, c.resumes);
    // Whether the routine was stopped, finished, or went with its host, its coroutine frame must
    // be gone.
    EXPECT_EQ(Tracker::alive, 0);
  }
}

TEST_F(RoutineWaitsTest, AThrowingRoutineEndsAloneAndIsLoggedWithItsHost) {
  // The frame count picks when it throws: 0 means inside StartRoutine, 1 means when the scheduler
  // resumes it. The second flag lets a nested routine throw instead.
  auto throwsAfter = [](int frames, bool inChild) -> Routine {
    Tracker t;
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    if (inChild) {
      auto child = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("child failed");
      };
      // The child's exception ends the parent here too. The failure is logged once, not once for
      // each of the two.
      co_await child();
      ADD_FAILURE() << "the parent went on after its child threw";
    }
    throw std::runtime_error("boom");
  };
  auto predicateThrows = []() -> Routine {
    Tracker t;
    // The predicate is first called while a frame runs and not inside StartRoutine, which is why
    // only one error is logged before Frame(3).
    co_await WaitUntil{[]() -> bool { throw std::logic_error("bad predicate"); }};
  };
  int ticks = 0;
  auto ticker = [](int* ticks) -> Routine {
    for (;;) {
      co_await NextFrame{};
      ++*ticks;
    }
  };
  host.StartRoutine(ticker(&ticks));
  host.StartRoutine(throwsAfter(0, false));  // throws inside StartRoutine
  host.StartRoutine(throwsAfter(1, false));
  host.StartRoutine(throwsAfter(1, true));
  host.StartRoutine(predicateThrows());
  // Just the routine with no frames to wait has failed so far, and StartRoutine returned normally
  // all the same.
  EXPECT_EQ(Debug().Count(LogLevel::Error), 1u);
  Frame(3);
  EXPECT_EQ(Tracker::alive, 0) << "every failed routine's frame is gone";
  EXPECT_EQ(ticks, 3) << "the host's other routine runs on";
  EXPECT_EQ(world->GetScheduler().RunningCount(host), 1u);
  // "boom" twice, once from the start and once after a frame, then "child failed" and "bad
  // predicate".
  ASSERT_EQ(Debug().Count(LogLevel::Error), 4u);
  EXPECT_TRUE(Debug().Contains("a routine threw: boom"));
  EXPECT_TRUE(Debug().Contains("a routine threw: child failed"));
  EXPECT_TRUE(Debug().Contains("a WaitUntil predicate threw: bad predicate"));
  for (const auto& e : Debug().Entries()) EXPECT_EQ(e.context, "host");
}

TEST_F(RoutineWaitsTest, AThrowingTimedCallIsCancelledAndTheOthersRun) {
  int calls = 0;
  // Would be called about every 0.1 s for half a second. The single error below shows that the
  // first throw ended the repetition.
  host.InvokeRepeating("bad", 0, 0.1f, [] { throw std::runtime_error("no"); });
  host.Invoke("good", 0.05f, [&] { ++calls; });
  RunFor(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(host.IsInvoking("bad"));
  EXPECT_EQ(Debug().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(Debug().Contains("timed call \"bad\" threw: no"));
}
