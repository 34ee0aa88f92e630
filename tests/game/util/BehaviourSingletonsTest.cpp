/*
 * Checks who holds a behaviour singleton over time: the first instance takes the place, a second
 * one removes itself, and the place is free again once the holder is destroyed or the world is
 * gone. The test is one sequence, so each stage builds on the nodes and frames before it.
 */
#include "game/util/BehaviourSingletons.h"

#include <gtest/gtest.h>

#include "support/WorldFixture.h"

namespace {
class SingletonProbe : public BehaviourSingletons<SingletonProbe> {
 public:
  // Tells an instance that took the place from one that was merely added.
  int created = 0;
  int updates = 0;

 protected:
  void OnSingletonCreated() override { ++created; }
  void Update() override { ++updates; }
};

using BehaviourSingletonsTest = WorldFixture;

TEST_F(BehaviourSingletonsTest, SecondInstanceRemovesItselfAndTheNextTakesOverLater) {
  EXPECT_FALSE(SingletonProbe::Instance());
  SceneNode& firstNode = Node("first");
  auto& first = firstNode.AddComponent<SingletonProbe>();
  EXPECT_EQ(SingletonProbe::Instance().Get(), &first);
  EXPECT_EQ(first.created, 1);

  SceneNode& secondNode = Node("second");
  // A Ref reads as empty after its component is destroyed, whereas a plain reference would dangle
  // after the next frame.
  Ref<SingletonProbe> second(&secondNode.AddComponent<SingletonProbe>());
  EXPECT_EQ(SingletonProbe::Instance().Get(), &first);
  EXPECT_EQ(second->created, 0);
  Frame();
  EXPECT_FALSE(second) << "the newcomer removed itself";
  Ref<SceneNode> secondNodeRef(&secondNode);
  EXPECT_TRUE(secondNodeRef) << "its node stays";
  EXPECT_EQ(first.updates, 1);

  world->Destroy(firstNode);
  Frame();
  EXPECT_FALSE(SingletonProbe::Instance());
  auto& third = Node("third").AddComponent<SingletonProbe>();
  EXPECT_EQ(SingletonProbe::Instance().Get(), &third);
  EXPECT_EQ(third.created, 1);

  // One only marked for destruction is on its way out: a newcomer in the same frame takes over.
  world->Destroy(third.Node());
  auto& fourth = Node("fourth").AddComponent<SingletonProbe>();
  EXPECT_EQ(SingletonProbe::Instance().Get(), &fourth);
  // This frame carries out the removal of the third instance, which must not clear the place the
  // fourth now holds.
  Frame();
  EXPECT_EQ(SingletonProbe::Instance().Get(), &fourth);

  world.reset();
  EXPECT_FALSE(SingletonProbe::Instance()) << "reads empty once the world is gone";
}
}  // namespace
