/*
 * Follows Ref handles through marking, destruction, casts and the end of the world, checking when
 * they still answer and when they read empty.
 */
#include <gtest/gtest.h>

#include "core/Ref.h"
#include "support/WorldFixture.h"

using RefTest = WorldFixture;

TEST_F(RefTest, ReadsEmptyOnceDestroyedButAnswersWhileMarked) {
  SceneNode& n = Node("a");
  auto& host = n.AddComponent<TestHost>();
  Ref<SceneNode> node(n);
  Ref<Behaviour> comp(&host);
  EXPECT_TRUE(node.IsLive());

  world->Destroy(n);
  ASSERT_TRUE(node);           // still answers until the end of the frame
  EXPECT_FALSE(node.IsLive()); // but no longer counts as live
  EXPECT_FALSE(comp.IsLive());
  Frame();
  EXPECT_FALSE(node);
  EXPECT_FALSE(comp);
  EXPECT_EQ(node.Get(), nullptr);
  EXPECT_TRUE(node == Ref<SceneNode>());
}

TEST_F(RefTest, CastsDownAndToInterfaces) {
  struct Iface {
    virtual ~Iface() = default;
  };
  struct Impl : Behaviour, Iface {};
  auto& impl = Node().AddComponent<Impl>();
  Ref<Behaviour> b(&impl);
  EXPECT_EQ(RefCast<Impl>(b).Get(), &impl);
  EXPECT_FALSE(RefCast<TestHost>(b));
  // Iface knows nothing of object lifetimes, so the handle pairs the interface pointer with the
  // lifetime of the object behind it. That is why it reads empty once impl is destroyed.
  Ref<Iface> i(static_cast<Iface*>(&impl), impl.Life());
  EXPECT_TRUE(i);
  world->DestroyImmediate(impl);
  EXPECT_FALSE(i);
}

TEST_F(RefTest, HandlesReadEmptyWhenTheWorldIsGone) {
  Ref<SceneNode> r(Node("x"));
  // The handle outlives its world and must read empty without reaching into it.
  world.reset();
  EXPECT_FALSE(r);
}
