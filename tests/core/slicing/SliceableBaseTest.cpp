/*
 * Runs cuts through whole world frames and checks what they leave in the scene. The usual path is
 * MakeBody, a Frame, a Slice call that only queues the request, then more frames until the result
 * reaches OnSliceFinished, which appends it to the fixture's outcomes list. Tests read that list
 * together with the log's warning count, since a refused cut shows in one or both. Two further
 * tests drive the worker pool and the node copier directly, without a cut.
 */
#include "core/slicing/SliceableBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>
#include <memory>
#include <vector>

#include "core/physics/BoxCollider.h"
#include "core/physics/ConvexHullPoints.h"
#include "core/physics/MeshCollider.h"
#include "core/render/Renderer.h"
#include "core/services/DebugLog.h"
#include "core/services/Services.h"
#include "core/slicing/MeshTopology.h"
#include "core/slicing/NodeCopier.h"
#include "core/slicing/SliceWorkerPool.h"
#include "core/slicing/TestMeshes.h"
#include "support/WorldFixture.h"

namespace {
/// A cuttable body that records its outcomes; copies record into the same list.
class RecordingBody : public SliceableBase, public CopyableComponent {
 public:
  explicit RecordingBody(std::vector<SliceOutcome>* out = nullptr) : outcomes(out) {}
  // Not owned: the list belongs to whoever made the body, and null means outcomes are not
  // recorded.
  std::vector<SliceOutcome>* outcomes;
  std::unique_ptr<Component> CopyComponent() const override {
    auto copy = std::make_unique<RecordingBody>(outcomes);
    // The constructor passes on only the list, so the slice state needs this separate step. The
    // first cut test relies on it when it reads id 42 back from the copy.
    CopySliceStateTo(*copy);
    return copy;
  }

 protected:
  void OnSliceFinished(const SliceOutcome& outcome) override {
    if (outcomes) outcomes->push_back(outcome);
  }
};

class SliceableBaseTest : public WorldFixture {
 protected:
  // Turning the echo off does not stop the log from recording: Warnings() and Contains() still see
  // the entries.
  void SetUp() override { world->GetServices().Log().SetEcho(false); }

  /// A barrel-shaped body 2 wide along X under a parent, with a renderer, a convex mesh
  /// collider on its own copy of the mesh and a trigger following the renderer.
  SceneNode& MakeBody(Mesh mesh = test_meshes::Barrel(0.5f, 2.0f, 24, 6)) {
    SceneNode& parent = Node("Roller");
    // The barrel reaches 1 to each side of its centre, so with the parent at 10 the body spans
    // world x from 9 to 11. Planes between those values cut it; one at 12 misses.
    parent.SetPosition({10, 0, 0});
    SceneNode& body = Node("Body", &parent);
    body.AddComponent<Renderer>().SetMesh(std::make_shared<Mesh>(mesh));
    // Added before the trigger because tests take GetComponents by index: 0 is the solid collider,
    // 1 the trigger.
    auto& solid = body.AddComponent<MeshCollider>();
    solid.SetConvex(true);
    solid.SetMesh(std::make_shared<const Mesh>(mesh));
    body.AddComponent<MeshCollider>().SetTrigger(true);
    body.AddComponent<RecordingBody>(&outcomes);
    return body;
  }
  // The normal points towards +x, so the negative side of the cut is the part with the smaller x.
  static Plane AtX(float x) { return Plane::FromPointNormal({x, 0, 0}, {1, 0, 0}); }
  std::size_t Warnings() const { return world->GetServices().Log().Count(LogLevel::Warning); }

  std::vector<SliceOutcome> outcomes;
};

/// Every vertex of a node's renderer mesh, in world space, lies on one side of world x.
void ExpectSide(const SceneNode& node, float x, float side) {
  const Renderer* r = node.GetComponent<Renderer>();
  ASSERT_TRUE(r && r->SharedMesh());
  // `side` flips the comparison: 1 demands vertices at or below x, -1 at or above. With x = 10.3
  // and side -1, a vertex at 10.5 gives -0.2 and passes, while one at 10.1 gives 0.2 and fails.
  // The small tolerance absorbs rounding in the transform.
  for (const Vec3& p : r->SharedMesh()->positions) EXPECT_LE(side * (node.TransformPoint(p).x - x), 1e-5f);
}

TEST_F(SliceableBaseTest, CutArrivesNextFrameWithTheCutNodeBehindAndItsCopyInFront) {
  SceneNode& body = MakeBody();
  Frame();
  auto& slicer = *body.GetComponent<RecordingBody>();
  // Holding the old mesh keeps it alive after the renderer switches to its cut part, so its
  // triangle count and volume can be compared later.
  const std::shared_ptr<Mesh> before = body.GetComponent<Renderer>()->SharedMesh();
  int callbacks = 0;
  slicer.Slice(AtX(10.3f), 42, [&](const SliceOutcome& o) {
    ++callbacks;
    EXPECT_EQ(outcomes.size(), 1u) << "the hook runs before the callback";
    EXPECT_TRUE(o.sliced);
  });
  EXPECT_TRUE(outcomes.empty()) << "never inside Slice";
  // The id is stored when the request is made, not when the result arrives; that is how a repeat
  // can be refused while the first cut is still in flight.
  EXPECT_EQ(slicer.LastSliceId(), 42);
  Frame();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(callbacks, 1);
  const SliceOutcome& o = outcomes[0];
  ASSERT_TRUE(o.sliced);
  EXPECT_EQ(o.sliceId, 42);
  ASSERT_EQ(o.outObjectNeg.Get(), &body);
  SceneNode* copy = o.outObjectPos.Get();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Parent(), body.Parent());
  EXPECT_EQ(copy->Name(), "Body");
  // The copy is not moved to its half's centre. Both parts keep the same local frame, and only
  // their vertices differ.
  EXPECT_EQ(copy->LocalPosition(), body.LocalPosition());
  ExpectSide(body, 10.3f, 1.0f);
  ExpectSide(*copy, 10.3f, -1.0f);
  EXPECT_EQ(before->TriangleCount(), test_meshes::Barrel(0.5f, 2.0f, 24, 6).TriangleCount()) << "the old mesh is left as it was";
  // Each part's colliders hold that part's mesh; the copy carries the sliceable with its history.
  for (SceneNode* part : {&body, copy}) {
    const auto colliders = part->GetComponents<MeshCollider>();
    ASSERT_EQ(colliders.size(), 2u);
    EXPECT_TRUE(colliders[0]->Convex());
    EXPECT_TRUE(colliders[1]->IsTrigger());
    const Mesh& shown = *part->GetComponent<Renderer>()->SharedMesh();
    EXPECT_EQ(colliders[1]->SharedMesh().get(), &shown) << "the trigger follows the renderer's cut";
    EXPECT_TRUE(MeshTopology::IsClosed(*colliders[0]->SharedMesh()));
    // Collider and renderer started from equal meshes and met the same plane, so their parts must
    // enclose the same volume although they are separate objects.
    EXPECT_NEAR(MeshTopology::Volume(*colliders[0]->SharedMesh()), MeshTopology::Volume(shown), 1e-6);
    // The worker made each collider part's hull points with the cut: the physics step on the
    // main thread only hands them on.
    for (const MeshCollider* c : colliders) {
      ASSERT_TRUE(c->SharedHullPoints()) << (c->IsTrigger() ? "trigger" : "solid");
      EXPECT_EQ(*c->SharedHullPoints(), ConvexHullPoints(c->SharedMesh()->positions));
    }
  }
  ASSERT_TRUE(copy->GetComponent<RecordingBody>());
  EXPECT_EQ(copy->GetComponent<RecordingBody>()->LastSliceId(), 42);
  const double whole = MeshTopology::Volume(*before);
  // The two closed parts must add up to the whole: a lost piece would lower the sum and an overlap
  // would raise it. The tolerance is relative to the volume.
  EXPECT_NEAR(MeshTopology::Volume(*body.GetComponent<Renderer>()->SharedMesh()) +
                  MeshTopology::Volume(*copy->GetComponent<Renderer>()->SharedMesh()),
              whole, 1e-5 * whole);
  EXPECT_EQ(Warnings(), 0u);
  // Without threads the cuts run inline, so a thread count is only expected in threaded builds.
  if (SliceWorkerPool::Threaded()) {
    EXPECT_GE(world->SlicePool().ThreadCount(), 1u);
  }
}

TEST_F(SliceableBaseTest, RepeatedNonZeroIdIsIgnoredZeroIsNot) {
  SceneNode& body = MakeBody();
  Frame();
  auto& slicer = *body.GetComponent<RecordingBody>();
  slicer.Slice(AtX(12.0f), 5);  // misses: accepted all the same
  slicer.Slice(AtX(12.5f), 5);
  slicer.Slice(AtX(13.0f), 0);
  slicer.Slice(AtX(13.5f), 0);
  // Four calls leave three cuts: the second 5 repeats the last id and is dropped, while both zeros
  // are accepted. The remaining planes at 12, 13 and 13.5 all lie beyond the body's end at x = 11.
  EXPECT_EQ(slicer.CutsInFlight(), 3u);
  Frame();
  ASSERT_EQ(outcomes.size(), 3u);
  for (const SliceOutcome& o : outcomes) {
    EXPECT_FALSE(o.sliced);
    EXPECT_EQ(o.status, CutStatus::Missed);
    EXPECT_FALSE(o.outObjectPos);
  }
  EXPECT_EQ(body.Parent()->ChildCount(), 1u);
  EXPECT_EQ(Warnings(), 0u) << "a miss is no error";
}

TEST_F(SliceableBaseTest, BadInputIsRefusedWithOneWarningAndLeavesTheBodyAsItWas) {
  Mesh open = test_meshes::Barrel(0.5f, 2.0f, 12, 2);
  // Three indices are one triangle, so this opens a hole in the end disc that Barrel writes last.
  open.indices.resize(open.indices.size() - 3);
  Mesh withNan = test_meshes::Barrel(0.5f, 2.0f, 12, 2);
  withNan.positions[4].z = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    Mesh mesh;
    Plane plane;
  } cases[] = {
      {"open mesh", open, AtX(10.1f)},
      {"NaN coordinate", withNan, AtX(10.1f)},
      {"zero normal", test_meshes::Barrel(0.5f, 2.0f, 12, 2), Plane{Vec3(0.0f), 1.0f}},
      {"NaN normal", test_meshes::Barrel(0.5f, 2.0f, 12, 2), Plane{Vec3(std::numeric_limits<float>::quiet_NaN()), 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world, so the list and log are emptied to make the counts below belong
    // to this case alone.
    outcomes.clear();
    world->GetServices().Log().Clear();
    SceneNode& body = MakeBody(c.mesh);
    Frame();
    const std::shared_ptr<Mesh> before = body.GetComponent<Renderer>()->SharedMesh();
    body.GetComponent<RecordingBody>()->Slice(c.plane, 9);
    Frame(2);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].sliced);
    EXPECT_EQ(Warnings(), 1u);
    // Compares pointers: the renderer must still hold the very same mesh object, not an equal
    // rebuild.
    EXPECT_EQ(body.GetComponent<Renderer>()->SharedMesh(), before);
    EXPECT_EQ(body.Parent()->ChildCount(), 1u);
    world->Destroy(*body.Parent());
    Frame();
  }
}

TEST_F(SliceableBaseTest, ColliderThatCannotBeCutDropsTheRequest) {
  SceneNode& body = MakeBody();
  body.AddComponent<BoxCollider>();
  Frame();
  body.GetComponent<RecordingBody>()->Slice(AtX(10.2f), 3);
  Frame(2);
  // Unlike bad geometry, which is reported as an outcome with `sliced` false, this request ends
  // without any outcome; the warning is its only trace.
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(Warnings(), 1u);
  EXPECT_TRUE(world->GetServices().Log().Contains("only mesh colliders are cut"));
  EXPECT_EQ(body.Parent()->ChildCount(), 1u);
}

TEST_F(SliceableBaseTest, TwoCutsInOneFrameMakeThreeParts) {
  SceneNode& body = MakeBody();
  Frame();
  const double whole = MeshTopology::Volume(*body.GetComponent<Renderer>()->SharedMesh());
  auto& slicer = *body.GetComponent<RecordingBody>();
  // The ids must differ, or the second request would be ignored as a repeat. The first cut leaves
  // 9 to 10.5 on this node and 10.5 to 11 on a copy; the second then leaves 9 to 9.5 here and puts
  // 9.5 to 10.5 on another copy.
  slicer.Slice(AtX(10.5f), 1);
  slicer.Slice(AtX(9.5f), 2);  // cut again from what the first cut leaves of this node
  Frame(3);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].sliced && outcomes[1].sliced);
  SceneNode& parent = *body.Parent();
  ASSERT_EQ(parent.ChildCount(), 3u);
  double sum = 0;
  for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
    const Mesh& m = *parent.Child(i).GetComponent<Renderer>()->SharedMesh();
    EXPECT_TRUE(MeshTopology::IsClosed(m));
    sum += MeshTopology::Volume(m);
  }
  EXPECT_NEAR(sum, whole, 1e-5 * whole);
  ExpectSide(body, 9.5f, 1.0f);
}

TEST_F(SliceableBaseTest, BodyDestroyedWhileCuttingGetsNoOutcome) {
  SceneNode& body = MakeBody();
  Frame();
  int callbacks = 0;
  body.GetComponent<RecordingBody>()->Slice(AtX(10.2f), 4, [&](const SliceOutcome&) { ++callbacks; });
  // Destroyed at once, before the next frame can deliver the result.
  world->DestroyImmediate(*body.Parent());
  Frame(3);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(callbacks, 0);
  // A world torn down with a cut in flight joins its workers (leaks show under ASan).
  SceneNode& other = MakeBody();
  Frame();
  other.GetComponent<RecordingBody>()->Slice(AtX(10.2f), 5);
  // From here on neither `world` nor `other` may be used.
  world.reset();
}

// The request's callback and what it captured die on the main thread, also when the body dies
// while a worker still cuts it (a capture's destructor may touch the scene).
TEST_F(SliceableBaseTest, CallbackOfABodyDestroyedMidCutDiesOnTheMainThread) {
  if (!SliceWorkerPool::Threaded()) GTEST_SKIP() << "cuts run inline";
  struct Capture {
    std::atomic<bool>* died;
    std::thread::id* where;
    ~Capture() {
      *where = std::this_thread::get_id();
      died->store(true);
    }
  };
  SceneNode& root = Node("Root");
  SceneNode& body = Node("Body", &root);
  // 400 segments by 200 rings give 2 * 400 * 200 = 160,000 side triangles, plus 400 in each end
  // disc.
  body.AddComponent<Renderer>().SetMesh(std::make_shared<Mesh>(test_meshes::Barrel(0.5f, 2.0f, 400, 200)));
  body.AddComponent<RecordingBody>(&outcomes);
  Frame();
  std::atomic<bool> died{false};
  std::thread::id where;
  {
    auto capture = std::make_shared<Capture>(Capture{&died, &where});
    // The plane leans: x = 0.1 - 0.2 * y runs from 0 to 0.2 across the barrel. With rings 0.01
    // apart it crosses about twenty bands instead of following one.
    body.GetComponent<RecordingBody>()->Slice(Plane::FromPointNormal({0.1f, 0, 0}, {1, 0.2f, 0}), 3,
                                              [capture](const SliceOutcome&) {});
  }
  world->DestroyImmediate(root);  // the worker is still cutting 160,000 triangles
  for (int i = 0; i < 400 && !died; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(died);
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_TRUE(outcomes.empty());
}

// A job that throws ends alone: the pool goes on with the next job.
TEST(SliceWorkerPoolTest, AJobThatThrowsLeavesThePoolWorking) {
  // With a single worker, no second thread could pick up the next job if the throw ended the
  // first. An exception that escapes a thread's function would also terminate the whole process.
  SliceWorkerPool pool(1);
  std::atomic<bool> ran{false};
  pool.Submit([] { throw std::runtime_error("out of memory"); });
  pool.Submit([&] { ran = true; });
  // Waits at most 400 * 5 ms = 2 s and stops as soon as the job has run.
  for (int i = 0; i < 400 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(ran);
}

TEST_F(SliceableBaseTest, CopiedNodesKeepStructureAndSettings) {
  SceneNode& root = Node("Root");
  root.SetTag("Roller");
  root.SetLayer(8);
  root.SetLocalScale({2, 1, 1});
  auto& r = root.AddComponent<Renderer>();
  r.SetMesh(std::make_shared<Mesh>(test_meshes::Box()));
  r.SetColor({1, 0, 0, 1});
  const SurfacePattern dots{SurfacePattern::Kind::Dots, {0, 0, 1, 1}, 3.0f};
  r.SetPattern(dots);
  root.AddComponent<TestHost>();  // cannot be copied: left off
  SceneNode& child = Node("Trigger", &root);
  child.SetActive(false);
  child.AddComponent<BoxCollider>().SetSize({1, 2, 3});
  Frame();
  // The copy's root comes back switched off whatever the source's state, so the caller decides
  // when it goes live. The child's own inactive flag is a separate setting, which is why it still
  // reads false after the root is activated below.
  SceneNode& copy = NodeCopier::CopyInactive(root, nullptr);
  EXPECT_FALSE(copy.ActiveSelf());
  copy.SetActive(true);
  EXPECT_EQ(copy.Tag(), "Roller");
  EXPECT_EQ(copy.Layer(), 8);
  EXPECT_EQ(copy.LocalScale(), Vec3(2, 1, 1));
  ASSERT_TRUE(copy.GetComponent<Renderer>());
  EXPECT_EQ(copy.GetComponent<Renderer>()->GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(copy.GetComponent<Renderer>()->Pattern(), dots);  // a cut part keeps its look
  // The mesh is shared by pointer, not duplicated.
  EXPECT_EQ(copy.GetComponent<Renderer>()->SharedMesh(), r.SharedMesh());
  EXPECT_FALSE(copy.GetComponent<TestHost>());
  ASSERT_EQ(copy.ChildCount(), 1u);
  EXPECT_FALSE(copy.Child(0).ActiveSelf());
  ASSERT_TRUE(copy.Child(0).GetComponent<BoxCollider>());
  EXPECT_EQ(copy.Child(0).GetComponent<BoxCollider>()->Size(), Vec3(1, 2, 3));
}
}  // namespace
