/*
 * Removes nodes, colliders and bodies from inside contact handlers, while the physics step's
 * results are still being handed out. Each box carries a handler that runs the same removal, so
 * one dispatch can destroy what a later one was about to reach. The test mostly asks that the
 * frames complete; the counts only confirm that handlers ran and that no bodies were added.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/physics/BoxCollider.h"
#include "core/physics/Collision.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "support/WorldFixture.h"

namespace {
/// Runs `action` from inside its node's trigger-enter and collision-begin handlers.
class OnContact : public Behaviour {
 public:
  std::function<void(Behaviour&, Collider&)> action;
  // Shared by the handlers of one case and written without a null check, so it must be set before
  // the first frame.
  int* calls = nullptr;
  void OnTriggerEnter(Collider& other) override {
    // Counted before the action runs, because the action may destroy this very component; nothing
    // here reads a member afterwards.
    ++*calls;
    if (action) action(*this, other);
  }
  void OnCollisionEnter(Collision& c) override {
    ++*calls;
    if (action) action(*this, *c.collider);
  }
};

class RemovalInCallbackTest : public WorldFixture {
 protected:
  // Bodies get no gravity, so the boxes do not fall away from the overlap they start in.
  SceneNode& Box(const std::string& name, Vec3 pos, bool trigger, bool body = false) {
    SceneNode& n = Node(name);
    n.SetPosition(pos);
    n.AddComponent<BoxCollider>().SetTrigger(trigger);
    if (body) n.AddComponent<RigidBody>().SetUseGravity(false);
    return n;
  }
};
}  // namespace

// Each way of removing things from inside a contact handler, with several pairs beginning in
// the same step so that later dispatches meet the removed objects.
TEST_F(RemovalInCallbackTest, HandlersMayRemoveNodesCollidersAndBodies) {
  using Action = std::function<void(Behaviour&, Collider&)>;
  struct Case {
    const char* name;
    Action action;
  } cases[] = {
      {"destroy other node now", [](Behaviour& self, Collider& other) {
         self.GetWorld().DestroyImmediate(other.Node());
       }},
      {"destroy own node now", [](Behaviour& self, Collider&) {
         self.GetWorld().DestroyImmediate(self.Node());
       }},
      {"destroy other collider now", [](Behaviour& self, Collider& other) {
         self.GetWorld().DestroyImmediate(other);
       }},
      {"remove own body now", [](Behaviour& self, Collider&) {
         // The handler can run for several pairs, and an earlier call may already have taken the
         // body.
         if (auto* rb = self.Node().GetComponent<RigidBody>()) self.GetWorld().DestroyImmediate(*rb);
       }},
      {"destroy both at end of frame", [](Behaviour& self, Collider& other) {
         self.GetWorld().Destroy(self.Node());
         self.GetWorld().Destroy(other.Node());
       }},
      {"deactivate other", [](Behaviour&, Collider& other) { other.Node().SetActive(false); }},
  };
  for (const auto& c : cases) {
    // A new world for each case, so that leftovers of one removal cannot affect the next.
    world = std::make_unique<World>();
    int calls = 0;
    SceneNode& hub = Box("hub", {0, 0, 0}, true, true);
    auto& h = hub.AddComponent<OnContact>();
    h.action = c.action;
    h.calls = &calls;
    for (int i = 0; i < 4; ++i) {
      // The spokes stand at x = 0, 0.3, 0.6 and 0.9, so they overlap the hub and one another. The
      // first and third are triggers and the others solid, which gives both kinds of handler a
      // chance to run.
      SceneNode& s = Box("spoke", {0.3f * static_cast<float>(i), 0, 0}, i % 2 == 0, true);
      auto& o = s.AddComponent<OnContact>();
      o.action = c.action;
      o.calls = &calls;
    }
    Frame(3);
    EXPECT_GT(calls, 0) << c.name;
    Frame(3);  // the next steps run over whatever is left
    // The hub and four spokes make five at most, whatever the action removed.
    EXPECT_LE(world->Physics().Stats().bodies, 5u) << c.name;
  }
}
