#include <gtest/gtest.h>

#include <algorithm>

#include "core/physics/BoxCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/SphereCollider.h"
#include "support/ContactLogger.h"
#include "support/WorldFixture.h"

namespace {
class TunnellingTest : public WorldFixture {};
}  // namespace

// A mover running at 15 units/s covers 0.25 per frame, far more than the depth of a thin
// trigger; whatever its size and wherever the triggers stand, none may be missed.
TEST_F(TunnellingTest, FastMoverEntersEveryThinTriggerItCrosses) {
  struct Case {
    const char* name;
    float moverDepth;
    float triggerDepth;
    float speed;
  } cases[] = {{"small ball, paper gates", 0.05f, 0.01f, 15},
               {"roller-sized box", 0.4f, 0.02f, 15},
               {"slow", 0.1f, 0.01f, 2}};
  for (const auto& c : cases) {
    world = std::make_unique<World>();
    log.clear();
    SceneNode& player = Node("player");
    SceneNode& mover = Node("mover", &player);  // moved by its parent, like a carried roller
    mover.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, c.moverDepth});
    mover.GetComponent<BoxCollider>()->SetTrigger(true);
    mover.AddComponent<ContactLogger>(&log);
    constexpr int kGates = 40;
    for (int i = 0; i < kGates; ++i) {
      SceneNode& g = Node("gate");
      g.SetPosition({0, 0, 1.0f + 0.37f * static_cast<float>(i)});
      g.AddComponent<BoxCollider>().SetSize({2, 2, c.triggerDepth});
      g.GetComponent<BoxCollider>()->SetTrigger(true);
      g.AddComponent<ContactLogger>(&log);
    }
    Frame();
    const float dt = 1.0f / 60.0f;
    while (player.Position().z < 17.0f) {
      player.SetPosition(player.Position() + Vec3(0, 0, c.speed * dt));
      Frame();
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "mover trigger gate"), kGates) << c.name;
    EXPECT_EQ(std::count(log.begin(), log.end(), "gate trigger mover"), kGates) << c.name;
  }
}

TEST_F(TunnellingTest, CollidersMovingTogetherDoNotSweepEachOther) {
  SceneNode& roller = Node("roller");
  roller.AddComponent<SphereCollider>().SetRadius(0.05f);
  // A column along the motion: each sweep path runs through the pose the one behind has now.
  for (int i = 0; i < 5; ++i) {
    SceneNode& item = Node("item", &roller);
    item.SetLocalPosition({0, 0, 0.15f * static_cast<float>(i + 1)});
    item.AddComponent<SphereCollider>().SetRadius(0.05f);
    item.GetComponent<SphereCollider>()->SetTrigger(true);
    item.AddComponent<ContactLogger>(&log);
  }
  Frame();
  for (int f = 0; f < 30; ++f) {
    roller.SetPosition(roller.Position() + Vec3(0, 0, 0.3f));
    Frame();
  }
  EXPECT_TRUE(log.empty());
}
