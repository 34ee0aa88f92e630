#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/geometry/MeshFactory.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/CapsuleCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/services/Services.h"
#include "support/ContactLogger.h"
#include "support/WorldFixture.h"

namespace {
class ContactEventsTest : public WorldFixture {
 protected:
  SceneNode& Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger) {
    SceneNode& n = Node(name);
    n.SetPosition(pos);
    auto& box = n.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    n.AddComponent<ContactLogger>(&log);
    return n;
  }
  /// A logging trigger "gate" at the origin reaching 1 from its centre: a box 2 wide or a sphere.
  SceneNode& Gate(bool round) {
    SceneNode& gate = Box("gate", {0, 0, 0}, {2, 2, 2}, true);
    if (round) {
      world->DestroyImmediate(*gate.GetComponent<BoxCollider>());
      auto& sphere = gate.AddComponent<SphereCollider>();
      sphere.SetRadius(1.0f);
      sphere.SetTrigger(true);
    }
    return gate;
  }
  long Count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
  long Logged(const std::string& text) const {
    const auto& entries = world->GetServices().Log().Entries();
    return std::count_if(entries.begin(), entries.end(),
                         [&](const auto& e) { return e.message.find(text) != std::string::npos; });
  }
};

class ThrowsOnContact : public Behaviour {
 public:
  int calls = 0;
  void OnTriggerEnter(Collider&) override {
    ++calls;
    throw std::runtime_error("boom");
  }
};
}  // namespace

TEST_F(ContactEventsTest, TriggerEnterReachesBothNodesOncePerPair) {
  SceneNode& mover = Box("mover", {0, 0, -3}, {1, 1, 1}, false);
  Box("gate", {0, 0, 0}, {2, 2, 0.5f}, true);
  for (int i = 0; i < 60; ++i) {  // slowly through the gate and out again
    mover.SetPosition(mover.Position() + Vec3(0, 0, 0.1f));
    Frame();
  }
  EXPECT_EQ(Count("mover trigger gate"), 1);
  EXPECT_EQ(Count("gate trigger mover"), 1);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(ContactEventsTest, OverlapThatEndsAndBeginsAgainEntersAgain) {
  SceneNode& mover = Box("mover", {0, 0, 0}, {1, 1, 1}, true);
  Box("pad", {0, 0, 0}, {1, 1, 1}, false);
  Frame();
  mover.SetPosition({0, 10, 0});
  Frame(2);
  mover.SetPosition({0, 0, 0});
  Frame(2);
  EXPECT_EQ(Count("mover trigger pad"), 2);
  EXPECT_EQ(Count("pad trigger mover"), 2);
}

TEST_F(ContactEventsTest, SolidContactsBeginOnceAndCarryTheOtherBody) {
  SceneNode& ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10}, false);
  SceneNode& crate = Box("crate", {0, 2, 0}, {1, 1, 1}, false);
  crate.AddComponent<RigidBody>().SetMass(1);
  Collision seen;
  Ref<Collider> groundCol(ground.GetComponent<Collider>());
  crate.GetComponent<Collider>()->onCollisionEnter.Subscribe([&](Collision& c) { seen = c; });
  RunFor(2.0f);
  EXPECT_EQ(Count("crate collision ground"), 1);
  EXPECT_EQ(Count("ground collision crate"), 1);
  EXPECT_EQ(seen.collider, groundCol.Get());
  EXPECT_EQ(seen.rigidbody, nullptr);
  EXPECT_GT(seen.normal.y, 0.9f);  // from the ground toward the crate
  EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f);  // came to rest on the ground
}

TEST_F(ContactEventsTest, AThrowingContactHookIsContainedAndADyingBehaviourHearsNothing) {
  world->GetServices().Log().SetEcho(false);
  SceneNode& mover = Box("mover", {0, 0, -3}, {1, 1, 1}, false);
  SceneNode& gate = Box("gate", {0, 0, 0}, {2, 2, 0.5f}, true);
  auto& thrower = gate.AddComponent<ThrowsOnContact>();
  std::vector<std::string> afterThrow, dying;
  gate.AddComponent<ContactLogger>(&afterThrow);  // after the thrower on the same node
  mover.AddComponent<ContactLogger>(&dying);
  Frame();
  world->Destroy(*mover.GetComponents<ContactLogger>().back());  // marked now, freed after the next frame
  mover.SetPosition({0, 0, 0});
  Frame(3);
  EXPECT_EQ(thrower.calls, 1);
  EXPECT_EQ(Logged("OnTriggerEnter threw: boom"), 1);
  EXPECT_EQ(Logged("frame phase hook threw"), 0);
  EXPECT_EQ(afterThrow, std::vector<std::string>{"gate trigger mover"});
  EXPECT_EQ(Count("mover trigger gate"), 1);  // the other side heard it too
  EXPECT_TRUE(dying.empty());
}

TEST_F(ContactEventsTest, DisabledBehavioursAndInactiveNodesHearNothing) {
  SceneNode& a = Box("a", {0, 0, 0}, {1, 1, 1}, true);
  SceneNode& b = Box("b", {5, 0, 0}, {1, 1, 1}, false);
  b.GetComponent<ContactLogger>()->SetEnabled(false);
  Frame();
  b.SetPosition({0, 0, 0});
  Frame();
  EXPECT_EQ(Count("a trigger b"), 1);
  EXPECT_EQ(Count("b trigger a"), 0);
  a.SetActive(false);  // leaves the physics world
  Frame();
  EXPECT_EQ(world->Physics().Stats().bodies, 1u);
}

TEST_F(ContactEventsTest, CollidersOfOneNodeNeverTouchEachOther) {
  SceneNode& player = Box("player", {0, 0, 0}, {1, 2, 1}, false);
  auto& extra = player.AddComponent<SphereCollider>();
  extra.SetRadius(1);
  extra.SetTrigger(true);
  SceneNode& crate = Box("crate", {3, 0, 0}, {1, 1, 1}, false);
  auto& rb = crate.AddComponent<RigidBody>();
  rb.SetUseGravity(false);
  crate.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});  // rides along, pushes nothing
  RunFor(0.5f);
  EXPECT_TRUE(log.empty());
  EXPECT_NEAR(crate.Position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(rb.Velocity().x, 0.0f, 1e-4f);
}

// A trigger enters when the shapes meet, whatever part of their size the engine keeps as a
// rounded margin (a sphere or capsule is almost all margin): shapes a hair apart do not enter,
// touching, overlapping and one fully inside the other do.
TEST_F(ContactEventsTest, TriggerEntersExactlyWhenTheShapesMeet) {
  struct Case {
    const char* shape;
    float gap;  // between the surfaces along x; negative overlaps
    bool enters;
    bool roundGate = false;  // a sphere of radius 1 instead of a box 2 wide
  };
  const Case cases[] = {
      {"sphere", 0.02f, false}, {"sphere", -0.01f, true}, {"sphere", -1.4f, true},
      {"capsule", 0.02f, false}, {"capsule", -0.01f, true}, {"capsule", -1.4f, true},
      {"box", 0.02f, false},     {"box", -0.01f, true},     {"box", -1.4f, true},
      {"hull", 0.02f, false},    {"hull", -0.01f, true},    {"hull", -1.4f, true},
      {"sphere", 0.02f, false, true}, {"sphere", 1e-3f, false, true}, {"sphere", -1e-3f, true, true},
      {"sphere", -1.4f, true, true},  {"hull", 0.02f, false, true},   {"hull", -0.01f, true, true},
      {"hull", -1.4f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " gap " + std::to_string(c.gap) + (c.roundGate ? " round gate" : ""));
    log.clear();
    SceneNode& gate = Gate(c.roundGate);  // faces at x = ±1
    SceneNode& other = Node("other");
    other.SetPosition({1.0f + 0.5f + c.gap, 0, 0});  // every shape is 0.5 wide to each side
    if (std::string(c.shape) == "sphere") {
      other.AddComponent<SphereCollider>().SetRadius(0.5f);
    } else if (std::string(c.shape) == "capsule") {
      auto& cap = other.AddComponent<CapsuleCollider>();
      cap.SetRadius(0.5f);
      cap.SetHeight(2.0f);
      cap.SetDirection(1);
    } else if (std::string(c.shape) == "hull") {
      auto& hull = other.AddComponent<MeshCollider>();
      hull.SetMesh(std::make_shared<const Mesh>(mesh_factory::Cylinder(0.5f, 1.0f, 32)));
      hull.SetConvex(true);
    } else {
      other.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    }
    Frame(2);
    EXPECT_EQ(Count("gate trigger other"), c.enters ? 1 : 0);
    world->DestroyImmediate(gate);
    world->DestroyImmediate(other);
    Frame();
  }
}

// A hull closing in on a trigger step by step enters in the step its surface reaches the
// trigger's, not before and not after, whichever of the quick tests or the distance query
// decides: a wheel from the side, a long bar from above its end (where the quick tests from
// its centre prove nothing and the last query's parting direction is tried first).
TEST_F(ContactEventsTest, AHullClosingInEntersTheStepItMeetsTheTrigger) {
  struct Case {
    const char* name;
    bool bar;        // a bar 4 long and 0.2 thick along x, else a wheel of radius 0.5
    bool roundGate;  // a sphere of radius 1, else a box 2 wide
  };
  const Case cases[] = {{"wheel, box gate", false, false}, {"wheel, round gate", false, true},
                        {"bar, box gate", true, false},    {"bar, round gate", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    SceneNode& gate = Gate(c.roundGate);  // reaches 1 from its centre
    SceneNode& hull = Node("hull");
    auto& mesh = hull.AddComponent<MeshCollider>();
    mesh.SetMesh(std::make_shared<const Mesh>(c.bar ? mesh_factory::Box({4.0f, 0.2f, 0.2f})
                                                    : mesh_factory::Cylinder(0.5f, 1.0f, 32)));
    mesh.SetConvex(true);
    // The gate comes down on the bar's end, or the wheel comes in from the side along x.
    const float reach = c.bar ? 0.1f : 0.5f;  // from the hull's centre to its side facing the gate
    float gap = 0.05f;  // in small steps: several are tested apart before the shapes meet
    float enteredAt = 1.0f;
    for (int i = 0; i < 30 && enteredAt == 1.0f; ++i) {
      if (c.bar)
        gate.SetPosition({1.5f, 1.0f + reach + gap, 0});
      else
        hull.SetPosition({1.0f + reach + gap, 0, 0});
      Frame();
      if (Count("gate trigger hull") > 0) enteredAt = gap;
      gap -= 0.0025f;
    }
    EXPECT_NEAR(enteredAt, 0.005f, 1e-4f);  // the hull keeps a margin of 0.005 around its points
    world->DestroyImmediate(gate);
    world->DestroyImmediate(hull);
    Frame();
  }
}
