/*
 * Checks the node tree: world poses and their caching, activity, tags, component lookup,
 * destruction and moves between scenes. Poses are compared with values worked out by hand or by a
 * walk over the parents, so that a stale cached value shows as a difference. Most changes take
 * effect at once and are checked directly, while deferred destruction needs a Frame or RunFor
 * before its result can be seen. The fixture's world owns the nodes, and the tests hold plain
 * references, or a Ref where a node may go away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "support/WorldFixture.h"

namespace {
// The default tolerance suits positions and scales of a few units; callers pass a wider or
// narrower one where the rounding differs.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

using SceneNodeTest = WorldFixture;

TEST_F(SceneNodeTest, WorldPoseFollowsTheHierarchy) {
  SceneNode& p = Node("p");
  p.SetLocalPosition({10, 0, 0});
  p.SetLocalEulerAngles({0, 90, 0});
  p.SetLocalScale({2, 2, 2});
  SceneNode& c = Node("c", &p);
  c.SetLocalPosition({0, 0, 1});
  // Worked through: (0, 0, 1) doubled is (0, 0, 2), turned 90 degrees about Y it is (2, 0, 0), and
  // added to (10, 0, 0) it gives (12, 0, 0).
  ExpectNear(c.Position(), {12, 0, 0});  // local +Z turned to +X, doubled
  ExpectNear(c.LossyScale(), {2, 2, 2});
  ExpectNear(c.Forward(), {1, 0, 0});
  c.SetPosition({10, 5, 0});
  // The way back: (10, 5, 0) less the parent's position is (0, 5, 0), which a turn about Y leaves
  // alone, and dividing by the scale of 2 gives 2.5.
  ExpectNear(c.LocalPosition(), {0, 2.5f, 0});
  ExpectNear(p.InverseTransformPoint(c.Position()), c.LocalPosition());
  ExpectNear(c.EulerAngles(), {0, 90, 0}, 1e-2f);
}

// The one-walk pose must give bit for bit what the three getters give (each walks the parents
// on its own): the physics copies it to the engine and compares it with the last pose to see
// whether a collider moved.
TEST_F(SceneNodeTest, OneWalkWorldPoseEqualsTheGetters) {
  // Uneven scales and tilted axes on several levels make rounding show, so a different order of
  // operations would not give equal bits by chance.
  SceneNode& a = Node("a");
  a.SetLocalPosition({3.1f, -0.7f, 12.9f});
  a.SetLocalEulerAngles({10, 33, -5});
  a.SetLocalScale({1.3f, 0.9f, 1.1f});
  SceneNode& b = Node("b", &a);
  b.SetLocalPosition({0.3f, 1.7f, -2.2f});
  b.SetLocalEulerAngles({-40, 7, 81});
  b.SetLocalScale({0.7f, 0.7f, 2.0f});
  SceneNode& c = Node("c", &b);
  c.SetLocalPosition({-1.1f, 0.01f, 0.5f});
  c.SetLocalEulerAngles({0, 200, 3});
  for (const SceneNode* n : {&a, &b, &c}) {
    const Vec3 position = n->Position();
    const Quat rotation = n->Rotation();
    const Vec3 lossyScale = n->LossyScale();
    a.SetLocalPosition(a.LocalPosition());  // drops the cached values below it
    Vec3 pos, scale;
    Quat rot;
    n->WorldPose(pos, rot, scale);
    EXPECT_EQ(pos, position) << n->Name();
    EXPECT_EQ(rot, rotation) << n->Name();
    EXPECT_EQ(scale, lossyScale) << n->Name();
  }
}

// World values are cached until the node or an ancestor moves. After every kind of move, of the
// node, an ancestor read only through it, or a new ancestor, each world value must equal the one
// worked out afresh from the local values, and the transform version must have moved on.
TEST_F(SceneNodeTest, EveryMoveRefreshesTheCachedWorldValuesBelowIt) {
  // Gives a case access to the whole chain, so it can move the node, an ancestor or an outside
  // root with the same signature.
  struct Nodes {
    SceneNode& a;  // a -> b -> c, and another root
    SceneNode& b;
    SceneNode& c;
    SceneNode& other;
  };
  struct Case {
    const char* name;
    std::function<void(Nodes&)> move;
  };
  const std::vector<Case> cases = {
      {"root local position", [](Nodes& n) { n.a.SetLocalPosition({-4, 1, 2}); }},
      {"root local rotation", [](Nodes& n) { n.a.SetLocalRotation(math::FromEulerDegrees({0, 70, 0})); }},
      {"root local scale", [](Nodes& n) { n.a.SetLocalScale({3, 1, 0.5f}); }},
      {"root local Euler angles", [](Nodes& n) { n.a.SetLocalEulerAngles({15, 0, 40}); }},
      {"middle world position", [](Nodes& n) { n.b.SetPosition({7, 7, 7}); }},
      {"middle world rotation", [](Nodes& n) { n.b.SetRotation(math::FromEulerDegrees({90, 0, 0})); }},
      {"middle world Euler angles", [](Nodes& n) { n.b.SetEulerAngles({0, 0, 90}); }},
      {"node itself", [](Nodes& n) { n.c.SetLocalPosition({0, -3, 0}); }},
      {"middle moved under another root", [](Nodes& n) { n.b.SetParent(&n.other, false); }},
      {"middle made a root", [](Nodes& n) { n.b.SetParent(nullptr, false); }},
      {"new ancestor moves after the move",
       [](Nodes& n) {
         // The world pose is kept here, so the chain now hangs under the other root with new local
         // values.
         n.b.SetParent(&n.other);
         (void)n.c.Position();
         // The read above has cached the values through the new ancestor. This move must reach
         // them along the new chain, not the old one.
         n.other.SetLocalEulerAngles({0, 0, 45});
       }},
      {"physics moves a body on the root",
       [&](Nodes& n) {
         // Here the pose is changed by the simulation and not by a setter call in the test, and it
         // must refresh the descendants just the same.
         n.a.AddComponent<SphereCollider>();
         n.a.AddComponent<RigidBody>().SetMass(1);
         Frame(5);
       }},
  };
  for (const Case& k : cases) {
    Nodes n{Node("a"), Node("b"), Node("c"), Node("other")};
    // The false argument keeps local values as they are and does not preserve the world pose.
    n.b.SetParent(&n.a, false);
    n.c.SetParent(&n.b, false);
    n.a.SetLocalPosition({1, 2, 3});
    n.a.SetLocalEulerAngles({0, 30, 0});
    n.b.SetLocalPosition({0, 1, 0});
    n.b.SetLocalScale({2, 2, 2});
    n.c.SetLocalPosition({0.5f, 0, 1});
    n.c.SetLocalEulerAngles({10, 0, 0});
    n.other.SetLocalPosition({-10, 0, 5});
    // Read only the node at the bottom, so that the ancestors are cached through it.
    (void)n.c.Position();
    (void)n.c.Rotation();
    (void)n.c.LocalToWorld();
    (void)n.c.WorldToLocal();
    // Taken after the reads and before the move, so a difference can come only from the move.
    const std::uint32_t version = n.c.TransformVersion();
    k.move(n);

    // Starts from the local values of the node at the bottom and applies one parent after another
    // up to the root, using only local getters, so that no cached world value takes part.
    Vec3 pos = n.c.LocalPosition(), scale = n.c.LocalScale();
    Quat rot = n.c.LocalRotation();
    Mat4 matrix = n.c.LocalMatrix();
    for (const SceneNode* p = n.c.Parent(); p; p = p->Parent()) {
      // Scale first, then turn, then shift. With the starting values, (0.5, 0, 1) under b becomes
      // (0, 1, 0) + (1, 0, 2) = (1, 1, 2). Under a it is turned 30 degrees about Y and shifted by
      // (1, 2, 3), giving about (2.87, 3, 4.23).
      pos = p->LocalPosition() + p->LocalRotation() * (p->LocalScale() * pos);
      rot = p->LocalRotation() * rot;
      // Component by component, with no regard to rotation, which is the definition LossyScale is
      // compared with.
      scale *= p->LocalScale();
      matrix = p->LocalMatrix() * matrix;
    }
    SCOPED_TRACE(k.name);
    EXPECT_NE(n.c.TransformVersion(), version);
    ExpectNear(n.c.Position(), pos, 1e-5f);
    // A quaternion and its negative are the same turn, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(n.c.Rotation(), glm::normalize(rot))), 1.0f, 1e-6f);
    ExpectNear(n.c.LossyScale(), scale, 1e-5f);
    ExpectNear(n.c.Forward(), glm::normalize(rot) * Vec3(0, 0, 1), 1e-5f);
    ExpectNear(n.c.TransformPoint({1, 1, 1}), Vec3(matrix * Vec4(1, 1, 1, 1)), 1e-4f);
    ExpectNear(Vec3(n.c.LocalToWorld() * Vec4(1, 1, 1, 1)), Vec3(matrix * Vec4(1, 1, 1, 1)), 1e-4f);
    // The node's own world position must map back to its local origin.
    ExpectNear(n.c.InverseTransformPoint(pos), Vec3(0.0f), 1e-4f);
    for (SceneNode* r : {&n.a, &n.other}) world->DestroyImmediate(*r);
  }
}

// Setting a value the node already holds, bit for bit, is no move: the cached values below it
// stay and the transform version stays (so the physics need not look at the node again). Any
// other value, even -0 for +0, is a move.
TEST_F(SceneNodeTest, SettingTheValueANodeHoldsIsNoMove) {
  SceneNode& parent = Node("parent");
  parent.SetLocalPosition({1, 2, 3});
  parent.SetLocalEulerAngles({0, 30, 0});
  SceneNode& node = Node("node", &parent);
  node.SetLocalPosition({0.0f, 1.5f, -2.0f});
  node.SetLocalEulerAngles({10, 0, 0});
  node.SetLocalScale({2, 2, 2});
  SceneNode& child = Node("child", &node);
  // The flag says whether the setter call counts as a move, and so whether the child's version has
  // to change.
  struct Case {
    const char* name;
    std::function<void(SceneNode&)> set;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"same local position", [](SceneNode& n) { n.SetLocalPosition({0.0f, 1.5f, -2.0f}); }, false},
      {"same local rotation", [](SceneNode& n) { n.SetLocalRotation(n.LocalRotation()); }, false},
      {"same local Euler angles", [](SceneNode& n) { n.SetLocalEulerAngles({10, 0, 0}); }, false},
      {"same local scale", [](SceneNode& n) { n.SetLocalScale({2, 2, 2}); }, false},
      {"same world position of the root above", [](SceneNode& n) { n.Parent()->SetPosition(n.Parent()->Position()); }, false},
      {"-0 for +0", [](SceneNode& n) { n.SetLocalPosition({-0.0f, 1.5f, -2.0f}); }, true},
      {"another scale", [](SceneNode& n) { n.SetLocalScale({2, 2, 2.5f}); }, true},
      {"another rotation", [](SceneNode& n) { n.SetLocalEulerAngles({10, 1, 0}); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Reading the position first fills the child's cache, so there is something a needless refresh
    // could disturb.
    const Vec3 before = child.Position();
    const std::uint32_t version = child.TransformVersion();
    k.set(node);
    EXPECT_EQ(child.TransformVersion() != version, k.moves);
    if (!k.moves) {
      // Compared exactly, without a tolerance: an untouched cache returns the same bits.
      EXPECT_EQ(child.Position(), before);
    }
    // Puts the starting values back, since the next case relies on the node holding exactly these.
    node.SetLocalPosition({0.0f, 1.5f, -2.0f});
    node.SetLocalEulerAngles({10, 0, 0});
    node.SetLocalScale({2, 2, 2});
  }
}

TEST_F(SceneNodeTest, FindsSeveralTagsInOneWalkInSceneOrder) {
  SceneNode& first = Node("first");
  SceneNode& hidden = Node("hidden");
  // Created after "hidden" but placed under "first", so creation order and scene order differ.
  SceneNode& inner = Node("inner", &first);
  SceneNode& last = Node("last");
  first.SetTag("Coin");
  inner.SetTag("Blade");
  hidden.SetTag("Coin");
  last.SetTag("Coin");
  hidden.SetActive(false);
  const auto found = world->FindAllWithTags({"Coin", "Item", "Blade"});
  ASSERT_EQ(found.size(), 3u);
  // One result list per tag, in the order the tags were asked for. A tag that no node carries
  // keeps its place with an empty list.
  EXPECT_EQ(found[0], world->FindAllWithTag("Coin"));
  // "hidden" carries the tag too, but it is inactive and therefore left out.
  EXPECT_EQ(found[0], (std::vector<SceneNode*>{&first, &last}));
  EXPECT_TRUE(found[1].empty());
  EXPECT_EQ(found[2], std::vector<SceneNode*>{&inner});
}

// Tag searches pass over subtrees without tagged nodes: a tagged node moved in, tagged, untagged
// or gone must be found, or not, all the same.
TEST_F(SceneNodeTest, TagSearchesFollowTaggedNodesAcrossTheHierarchy) {
  SceneNode& a = Node("a");
  SceneNode& b = Node("b", &a);
  SceneNode& c = Node("c", &b);
  SceneNode& other = Node("other");
  auto coins = [&] { return world->FindAllWithTag("Coin"); };
  c.SetTag("Coin");
  EXPECT_EQ(coins(), std::vector<SceneNode*>{&c});
  // The tagged node leaves the subtree of a, so the search must now enter the other root and may
  // pass over the old one.
  c.SetParent(&other);
  EXPECT_EQ(coins(), std::vector<SceneNode*>{&c});
  EXPECT_EQ(world->FindWithTag("Coin"), &c);
  b.SetTag("Coin");
  // Scene order, not tagging order: b lies under the first root and c under the second, although c
  // was tagged first.
  EXPECT_EQ(coins(), (std::vector<SceneNode*>{&b, &c}));
  c.SetTag("");
  EXPECT_EQ(coins(), std::vector<SceneNode*>{&b});
  c.SetTag("Coin");
  // Moved back before its former parent is destroyed, so c survives and must still be found.
  c.SetParent(&b);
  world->DestroyImmediate(other);
  EXPECT_EQ(coins(), (std::vector<SceneNode*>{&b, &c}));
  // As a new root b comes after a, which fixes the order expected at the end.
  b.SetParent(nullptr);
  // Nodes without a tag answer to "Untagged". Only a is left in that state, since b and c are both
  // coins.
  EXPECT_EQ(world->FindAllWithTag("Untagged"), std::vector<SceneNode*>{&a});  // walks every node
  a.SetTag("Coin");
  EXPECT_EQ(coins(), (std::vector<SceneNode*>{&a, &b, &c}));
}

TEST_F(SceneNodeTest, EulerAnglesRoundTrip) {
  const std::vector<Vec3> cases = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {20, 130, 10}, {350, 270, 5}};
  for (const Vec3& e : cases) {
    const Quat q = math::FromEulerDegrees(e);
    const Quat back = math::FromEulerDegrees(math::ToEulerDegrees(q));
    // Compares the turns and not the angles, because different angle triples can describe the same
    // turn.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST_F(SceneNodeTest, ReparentingKeepsTheWorldPoseAndReordersActivity) {
  SceneNode& a = Node("a");
  a.SetLocalPosition({1, 2, 3});
  a.SetLocalEulerAngles({0, 45, 0});
  SceneNode& b = Node("b");
  b.SetLocalPosition({-5, 0, 0});
  b.SetLocalEulerAngles({0, 30, 0});
  b.SetLocalScale({2, 2, 2});
  SceneNode& item = Node("item", &a);
  item.SetLocalPosition({0, 0, 2});
  const Vec3 before = item.Position();
  const Quat rotBefore = item.Rotation();

  // By default the world pose is kept and the local values are worked out anew.
  item.SetParent(&b);
  EXPECT_EQ(item.Parent(), &b);
  ExpectNear(item.Position(), before);
  EXPECT_NEAR(std::abs(glm::dot(item.Rotation(), rotBefore)), 1.0f, 1e-5f);
  // The new parent has a scale of 2, so the item's local scale has to become 0.5 for the product
  // to stay 1.
  ExpectNear(item.LossyScale(), {1, 1, 1});
  EXPECT_EQ(a.ChildCount(), 0u);

  item.SetParent(nullptr);  // to the root, pose unchanged
  EXPECT_EQ(item.Parent(), nullptr);
  ExpectNear(item.Position(), before);

  b.SetActive(false);
  item.SetParent(&b);
  EXPECT_TRUE(item.ActiveSelf());
  // The node's own switch stays on while the inactive parent makes it inactive in the hierarchy.
  // Moving it under an active parent brings it back without another SetActive.
  EXPECT_FALSE(item.ActiveInHierarchy());
  item.SetParent(&a, false);
  EXPECT_TRUE(item.ActiveInHierarchy());
  b.SetParent(&item);  // fine
  // At this point the chain is a, item, b, so b is a descendant of the item. The call must leave
  // the tree as it was.
  item.SetParent(&b);  // would be a cycle: ignored
  EXPECT_EQ(item.Parent(), &a);
}

TEST_F(SceneNodeTest, FindsByTagAndPath) {
  SceneNode& root = Node("Roller");
  SceneNode& body = Node("Body", &root);
  SceneNode& item = Node("Item", &body);
  item.SetTag("Item");
  // The tag equals the name of the root. Exactly one match below shows that the search goes by tag
  // and not by name.
  body.SetTag("Roller");
  // The path starts at the children; the root's own name is not part of it.
  EXPECT_EQ(root.Find("Body/Item"), &item);
  EXPECT_EQ(root.Find("Body/Nope"), nullptr);
  EXPECT_EQ(world->FindWithTag("Item"), &item);
  EXPECT_EQ(world->FindAllWithTag("Roller").size(), 1u);
  // An empty tag does not stay empty: it reads back as "Untagged".
  item.SetTag("");
  EXPECT_EQ(item.Tag(), "Untagged");
  body.SetActive(false);
  EXPECT_EQ(world->FindWithTag("Roller"), nullptr);  // only active nodes are found
  item.SetLayer(8);
  EXPECT_EQ(item.Layer(), 8);
}

TEST_F(SceneNodeTest, ComponentsAreFoundByType) {
  struct A : Behaviour {};
  struct B : Behaviour {};
  SceneNode& root = Node("r");
  SceneNode& child = Node("c", &root);
  auto& a = root.AddComponent<A>();
  auto& b = child.AddComponent<B>();
  EXPECT_EQ(root.GetComponent<A>(), &a);
  // The plain lookup covers the node's own components. B sits on the child and takes the lookup
  // through the children to be found.
  EXPECT_EQ(root.GetComponent<B>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<B>(), &b);
  EXPECT_EQ(child.GetComponentInParent<A>(), &a);
  // A lookup by base class matches derived components, but still only those on this node.
  EXPECT_EQ(root.GetComponents<Behaviour>().size(), 1u);
  EXPECT_EQ(&b.Node(), &child);
}

TEST_F(SceneNodeTest, DestructionIsDeferredDelayedAndHarmlessTwice) {
  SceneNode& n = Node("n");
  auto& h = n.AddComponent<TestHost>();
  h.log = &log;
  SceneNode& kid = Node("kid", &n);
  Ref<SceneNode> kidRef(kid);
  SceneNode& later = Node("later");
  Ref<SceneNode> laterRef(later);
  // Asking twice must neither fail nor postpone the destruction.
  world->Destroy(later, 0.5f);
  world->Destroy(later, 0.5f);

  world->Destroy(n);
  world->Destroy(n);
  // The child is marked together with its parent: the handle still answers, but no longer counts
  // as live.
  EXPECT_TRUE(kidRef);
  EXPECT_FALSE(kidRef.IsLive());
  Frame();
  EXPECT_FALSE(kidRef);
  EXPECT_EQ(log.back(), "host.OnDestroyed");
  // The count drops with the deferred destruction at the end of the frame, which takes the kid and
  // the host component too.
  EXPECT_EQ(world->LiveObjectCount(), 1u);  // only "later" is left
  // A delayed destruction does not mark its target until it is due.
  EXPECT_TRUE(laterRef.IsLive());
  // One frame and 0.45 s make about 0.467 s, short of the 0.5 s asked for; another 0.1 s passes
  // it.
  RunFor(0.45f);
  EXPECT_TRUE(laterRef);
  RunFor(0.1f);
  EXPECT_FALSE(laterRef);
}

TEST_F(SceneNodeTest, RemovingAComponentLeavesTheNode) {
  SceneNode& n = Node("n");
  auto& h = n.AddComponent<TestHost>();
  Ref<Behaviour> r(&h);
  // Destroying a component is deferred like a node, and it takes only itself out of the component
  // list.
  world->Destroy(h);
  Frame();
  EXPECT_FALSE(r);
  EXPECT_EQ(n.Components().size(), 0u);
}

TEST_F(SceneNodeTest, SurvivorsOfSceneChangesLiveInThePersistentScene) {
  Scene& level = world->CreateScene("level", 1);
  SceneNode& keeper = level.CreateRoot("keeper");
  SceneNode& goner = level.CreateRoot("goner");
  Ref<SceneNode> k(keeper), g(goner);
  // The node changes scene at once, so destroying its old scene right afterwards no longer reaches
  // it.
  world->DontDestroyOnLoad(keeper);
  EXPECT_EQ(&keeper.GetScene(), &world->PersistentScene());
  world->DestroySceneNow(level);
  EXPECT_TRUE(k);
  EXPECT_FALSE(g);
}
