// Destruction hooks that make or destroy objects while their node is being freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "support/WorldFixture.h"

namespace {
/// Runs `onDestroyed` from its OnDestroyed hook.
class HookProbe : public Behaviour {
 public:
  explicit HookProbe(std::function<void(HookProbe&)> fn = {}, std::vector<std::string>* seen = nullptr,
                     std::string name = {})
      : onDestroyed(std::move(fn)), seen_(seen), name_(std::move(name)) {}
  // The name is recorded before the callback runs, so the record does not depend on what the
  // callback destroys.
  void OnDestroyed() override {
    if (seen_) seen_->push_back(name_);
    if (onDestroyed) onDestroyed(*this);
  }
  // May be empty, in which case the hook just records its name.
  std::function<void(HookProbe&)> onDestroyed;

 private:
  // Not owned, and may be null when no record is wanted; otherwise the list has to outlive the
  // probe.
  std::vector<std::string>* seen_;
  std::string name_;
};
}  // namespace

using DestructionHooksTest = WorldFixture;

TEST_F(DestructionHooksTest, HooksMayCreateOrDestroyWhileTheirNodeIsFreed) {
  struct Case {
    const char* name;
    std::function<void(HookProbe&)> hook;  // runs in the hook of the child "a"
  };
  const std::vector<Case> cases = {
      {"creates a behaviour under the dying parent",
       [](HookProbe& p) { p.Node().Parent()->CreateChild("fx").AddComponent<TestHost>(); }},
      {"destroys its parent at once",
       [](HookProbe& p) { p.GetWorld().DestroyImmediate(*p.Node().Parent()); }},
      {"destroys a sibling at once",
       [](HookProbe& p) { p.GetWorld().DestroyImmediate(*p.Node().Parent()->Find("b")); }},
      {"destroys an earlier component of its node at once",
       [](HookProbe& p) { p.GetWorld().DestroyImmediate(*p.Node().Components().front()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the nodes are made. The count must return to it, so the behaviour that the
    // first case adds under the dying parent has to go as well.
    const std::size_t behaviours = world->BehaviourCount();
    std::vector<std::string> seen;
    SceneNode& parent = Node("parent");
    SceneNode& a = Node("a", &parent);
    a.AddComponent<HookProbe>(nullptr, &seen, "a0");
    // The hook under test sits between two plain probes, so both an earlier and a later component
    // of the node are there to be missed or run twice.
    a.AddComponent<HookProbe>(c.hook, &seen, "a1");
    a.AddComponent<HookProbe>(nullptr, &seen, "a2");
    Node("b", &parent).AddComponent<HookProbe>(nullptr, &seen, "b");
    Ref<SceneNode> ref(parent);
    world->Destroy(parent);
    Frame(2);  // must not touch freed memory (ASan)
    EXPECT_FALSE(ref);
    // The cases destroy things in different orders, so the order is left out. Comparing the whole
    // list still catches a hook that was skipped or ran twice.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a0", "a1", "a2", "b"})) << "every hook ran once";
    EXPECT_EQ(world->BehaviourCount(), behaviours);
  }
}

TEST_F(DestructionHooksTest, AListenerThatFreesTheEventsOwnerEndsTheRaise) {
  struct Owner : Behaviour {
    Event<> changed;
  };
  auto& owner = Node("owner").AddComponent<Owner>();
  auto& dead = Node("dead").AddComponent<TestHost>();
  owner.changed.Subscribe(&dead, &TestHost::Update);  // a dead listener makes the raise prune
  world->DestroyImmediate(dead.Node());
  int later = 0;
  // Destroying the node frees the Owner component and the event inside it while that event is
  // still calling its listeners. The raise has to stop here without reading its list again, so the
  // next listener is not called.
  owner.changed.Subscribe([&] { world->DestroyImmediate(owner.Node()); });
  owner.changed.Subscribe([&] { ++later; });
  owner.changed.Invoke();
  EXPECT_EQ(later, 0);
}

TEST_F(DestructionHooksTest, StopAllReachesEveryRoutineEvenWhenCleanupStopsOthers) {
  auto& host = Node("host").AddComponent<TestHost>();
  auto& other = Node("other").AddComponent<TestHost>();
  struct StopsOther {
    TestHost* other;
    // Runs when the routine holding this object is destroyed, which is in the middle of the first
    // host's StopAllRoutines.
    ~StopsOther() { other->StopAllRoutines(); }
  };
  auto forever = []() -> Routine {
    for (;;) co_await NextFrame{};
  };
  // The pointer is a parameter because parameters are copied into the coroutine's own frame, while
  // a capture would stay in the lambda object.
  auto guarded = [](TestHost* o) -> Routine {
    StopsOther s{o};
    for (;;) co_await NextFrame{};
  };
  other.StartRoutine(forever());
  // Started first, so its cleanup stops the other host's routine while two of this host's routines
  // are still waiting to be stopped.
  host.StartRoutine(guarded(&other));
  host.StartRoutine(forever());
  host.StartRoutine(forever());
  host.StopAllRoutines();
  EXPECT_EQ(world->GetScheduler().RunningCount(host), 0u);
  EXPECT_EQ(world->GetScheduler().RunningCount(other), 0u);
}

TEST_F(DestructionHooksTest, DeactivationCancelsTimedCallsLikeRoutines) {
  auto& host = Node("host").AddComponent<TestHost>();
  int calls = 0;
  host.Invoke("x", 0.1f, [&] { ++calls; });
  // Drops the pending call "x" for good; activating the node again does not bring it back.
  host.Node().SetActive(false);
  host.Invoke("y", 0.1f, [&] { ++calls; });  // asked while inactive: nothing
  host.Node().SetActive(true);
  // Five times the delay, so a call that survived would have run by now.
  RunFor(0.5f);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(host.IsInvoking("x"));
}
