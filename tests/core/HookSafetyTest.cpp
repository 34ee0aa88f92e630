// Hooks that throw, destroy, move or mark objects while the world walks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "core/services/Services.h"
#include "support/WorldFixture.h"

namespace {
/// Records its hooks like TestHost and runs `action` from the hook named `when`.
class Actor : public TestHost {
 public:
  // Without a hook name and an action the actor only records, which is how the bystanders in these
  // tests are made.
  Actor(std::vector<std::string>* l, std::string lbl, std::string when = {},
        std::function<void(Actor&)> action = {})
      : TestHost(l, std::move(lbl)), when_(std::move(when)), action_(std::move(action)) {}
  // The base class logs before the action runs, here and in the hooks below, so the entry is there
  // even when the action throws or destroys the actor.
  void OnCreated() override { TestHost::OnCreated(), Act("OnCreated"); }
  void OnEnable() override { TestHost::OnEnable(), Act("OnEnable"); }
  void OnDisable() override { TestHost::OnDisable(), Act("OnDisable"); }
  void OnFirstFrame() override { TestHost::OnFirstFrame(), Act("OnFirstFrame"); }
  void Update() override { TestHost::Update(), Act("Update"); }
  void LateUpdate() override { TestHost::LateUpdate(), Act("LateUpdate"); }
  void OnDestroyed() override { TestHost::OnDestroyed(), Act("OnDestroyed"); }

 private:
  void Act(const char* hook) {
    // The action may destroy this actor, so no member is used after the call.
    if (action_ && when_ == hook) action_(*this);
  }
  std::string when_;
  std::function<void(Actor&)> action_;
};

bool Has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}
long Count(const std::vector<std::string>& log, const std::string& entry) {
  return std::count(log.begin(), log.end(), entry);
}
}  // namespace

class HookSafetyTest : public WorldFixture {
 protected:
  // The errors are provoked on purpose; the tests read them back from the log's entries instead.
  void SetUp() override { world->GetServices().Log().SetEcho(false); }
  const DebugLog& Debug() { return world->GetServices().Log(); }
  Actor& Add(SceneNode& n, std::string label, std::string when = {},
             std::function<void(Actor&)> action = {}) {
    return n.AddComponent<Actor>(&log, std::move(label), std::move(when), std::move(action));
  }
};

TEST_F(HookSafetyTest, AThrowingHookIsLoggedAndTheFrameAndTheObjectGoOn) {
  for (const char* hook : {"OnFirstFrame", "Update", "LateUpdate"}) {
    SCOPED_TRACE(hook);
    // Both logs are emptied for each pass, since the counts and the front entry below must belong
    // to the current hook alone.
    log.clear();
    world->GetServices().Log().Clear();
    SceneNode& n = Node("thrower");
    Add(n, "t", hook, [](Actor&) { throw std::runtime_error("bad hook"); });
    Add(Node("other"), "o");
    Frame(2);
    // Two frames give two updates whichever hook throws. A throw in OnFirstFrame does not cost the
    // object its Update in that same frame.
    EXPECT_EQ(Count(log, "t.Update"), 2) << "the throwing object keeps running";
    EXPECT_EQ(Count(log, "o.LateUpdate"), 2) << "the rest of the frame ran";
    ASSERT_GE(Debug().Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Debug().Contains(std::string(hook) + " threw: bad hook"));
    // The context of a logged error is the name of the node whose hook threw.
    EXPECT_EQ(Debug().Entries().front().context, "thrower");
    world->Destroy(n);
    world->Destroy(*world->ActiveScene().FindRoot("other"));
    // Destroy only marks, so this frame is what removes both nodes before the next pass adds new
    // ones under the same names.
    Frame();
  }
}

TEST_F(HookSafetyTest, AThrowingDestructionHookLeavesImmediateFreesImmediate) {
  SceneNode& n = Node("n");
  Add(n, "n", "OnDestroyed", [](Actor&) { throw std::runtime_error("cleanup failed"); });
  world->DestroyImmediate(n);
  EXPECT_TRUE(Debug().Contains("OnDestroyed threw: cleanup failed"));
  // The in-hook state must be left even when the hook exits by an exception; the immediate
  // destruction that follows depends on it.
  EXPECT_FALSE(world->InHook());
  SceneNode& later = Node("later");
  Ref<SceneNode> ref(later);
  world->DestroyImmediate(later);
  EXPECT_FALSE(ref) << "freed at once, not deferred";

  // The handle is kept in a variable because a discarded one would remove the callback before the
  // first frame.
  const PhaseHook hook =
      world->AddPhaseHook(FramePhase::Animation, [] { throw std::runtime_error("system"); });
  Add(Node("after"), "a");
  Frame(2);
  EXPECT_TRUE(Debug().Contains("a frame phase hook threw: system"));
  // LateUpdate comes after the animation phase, so two entries show that both frames went on past
  // the throwing callback.
  EXPECT_EQ(Count(log, "a.LateUpdate"), 2);
}

TEST_F(HookSafetyTest, ActivationWalksSurviveHooksThatMoveOrDestroySiblings) {
  struct Case {
    const char* name;
    std::function<void(Actor&)> action;  // run from a's OnDisable / OnEnable
  };
  const std::vector<Case> cases = {
      {"moves a sibling out", [](Actor& a) { a.Node().Parent()->Find("b")->SetParent(nullptr); }},
      {"destroys a sibling at once",
       [](Actor& a) { a.GetWorld().DestroyImmediate(*a.Node().Parent()->Find("b")); }},
      {"destroys its own node at once", [](Actor& a) { a.GetWorld().DestroyImmediate(a.Node()); }},
      {"destroys the parent at once",
       [](Actor& a) { a.GetWorld().DestroyImmediate(*a.Node().Parent()); }},
  };
  for (const char* when : {"OnDisable", "OnEnable"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(when) + ": " + c.name);
      log.clear();
      SceneNode& parent = Node("parent");
      // With the parent inactive from the start, the children are created and enabled by the
      // activation walk itself, so the action fires in the middle of that walk and not during the
      // setup.
      if (std::string(when) == "OnEnable") parent.SetActive(false);
      Add(Node("a", &parent), "a", when, c.action);
      Add(Node("b", &parent), "b");
      Add(Node("c", &parent), "c");
      // Taken before the walk, since an action may destroy the parent and its children along with
      // it.
      Ref<SceneNode> p(parent), cRef(*parent.Find("c"));
      // Switches off for the OnDisable pass and on for the OnEnable pass, and runs the action of a
      // while b and c are still ahead.
      parent.SetActive(!parent.ActiveSelf());  // must not touch freed memory (ASan)
      const bool nowActive = std::string(when) == "OnEnable";
      // When the action destroyed the parent, c went with it or is marked, and there is nothing to
      // check.
      if (cRef && cRef.IsLive()) {
        EXPECT_EQ(cRef->GetComponent<Actor>()->IsActiveAndEnabled(), nowActive)
            << "the sibling after the moved one was reached";
      }
      log.clear();
      Frame();
      if (!nowActive) {
        EXPECT_FALSE(Has(log, "c.Update")) << "nothing updates under an inactive parent";
      }
      // Goes over the roots and not just the parent, because b may have become a root of its own.
      // Marking does not change the list being walked.
      for (auto& r : world->ActiveScene().Roots()) world->Destroy(*r);  // marks only
      Frame();
      EXPECT_EQ(world->LiveObjectCount(), 0u);
    }
  }
}

TEST_F(HookSafetyTest, MarkedObjectsGetOnlyTheirDisableAndDestroyHooks) {
  // Destroyed by its own creation hook.
  SceneNode& self = Node("self");
  Add(self, "s", "OnCreated", [](Actor& a) { a.GetWorld().Destroy(a.Node()); });
  // Destroyed between frames, after creation.
  SceneNode& between = Node("between");
  Add(between, "b");
  world->Destroy(between);
  Frame(2);
  // The node marked in its own OnCreated is never enabled, so it gets OnDestroyed without
  // OnDisable. The other one was enabled before it was marked and gets both.
  EXPECT_EQ(log, (std::vector<std::string>{"s.OnCreated", "b.OnCreated", "b.OnEnable", "s.OnDestroyed",
                                           "b.OnDisable", "b.OnDestroyed"}));
  EXPECT_EQ(world->LiveObjectCount(), 0u);
}

TEST_F(HookSafetyTest, ANodeMovedOutOfADyingSubtreeGoesWithIt) {
  SceneNode& parent = Node("parent");
  SceneNode& child = Node("child", &parent);
  Add(child, "c");
  Ref<SceneNode> ref(child);
  world->Destroy(parent);
  // Moving the child out does not take back the mark it received with its parent.
  child.SetParent(nullptr);
  EXPECT_FALSE(ref.IsLive()) << "it was marked with its parent";
  log.clear();
  Frame();
  EXPECT_FALSE(ref) << "and freed at the end of the frame";
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnDestroyed"}));
  EXPECT_EQ(world->LiveObjectCount(), 0u);
}
