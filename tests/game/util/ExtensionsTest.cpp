/*
 * Checks the small helpers for colours, vectors and switching nodes on and off.
 */
#include "game/util/Extensions.h"

#include <gtest/gtest.h>

#include "support/WorldFixture.h"

namespace {
using ExtensionsTest = WorldFixture;

TEST_F(ExtensionsTest, ValueHelpers) {
  EXPECT_EQ(Extensions::WithAlpha(Color(0.2f, 0.4f, 0.6f, 1.0f), 0.5f), Color(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_EQ(Extensions::Abs(Vec3(-1.0f, 0.0f, 2.0f)), Vec3(1.0f, 0.0f, 2.0f));
  EXPECT_EQ(Extensions::Abs(Vec3(-0.0f, -3.5f, -2.0f)), Vec3(0.0f, 3.5f, 2.0f));
}

TEST_F(ExtensionsTest, ActivationOfNodesAndOfComponentsNodes) {
  SceneNode& node = Node("n");
  auto& host = node.AddComponent<TestHost>();
  // Given a component, the helper switches the node that owns it.
  Extensions::SetInactive(host);
  EXPECT_FALSE(node.ActiveSelf());
  Extensions::SetActive(host);
  EXPECT_TRUE(node.ActiveSelf());
  Extensions::SetInactive(node);
  EXPECT_FALSE(node.ActiveSelf());
  Extensions::SetActive(node);
  EXPECT_TRUE(node.ActiveSelf());
  // Only the node's flag was toggled, so the component was never disabled itself and works again
  // once its node is active.
  EXPECT_TRUE(host.IsActiveAndEnabled());
}
}  // namespace
