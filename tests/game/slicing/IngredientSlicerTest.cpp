// Blades cut the roller's body through real contacts: the player runs the roller into blades
// standing on the track of a small test scene.
#include "game/slicing/IngredientSlicer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Scene.h"
#include "core/World.h"
#include "core/data/TypeRegistry.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/SphereCollider.h"
#include "core/render/Renderer.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/slicing/MeshTopology.h"
#include "game/GameTypes.h"
#include "game/flow/LevelController.h"
#include "game/run/RollerController.h"
#include "game/run/TrashContainer.h"
#include "game/slicing/Blade.h"
#include "game/slicing/BladeSliceableAsync.h"
#include "support/WorldFixture.h"

namespace {
class IngredientSlicerTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterGameTypes(world->Types());
    world->GetServices().Log().SetEcho(false);
    world->Scenes().SetDataDir(std::string(ROLLRUN_TEST_DATA_DIR) + "/slicing");
  }
  void Load(const std::string& file) {
    LoadResult<Scene> scene = world->Scenes().LoadSceneFileNow(file);
    ASSERT_TRUE(scene) << scene.error;
    scene_ = scene.value;
    Frame();  // first frames: everyone attaches to the level events
  }
  SceneNode& Find(const std::string& path) {
    const auto slash = path.find('/');
    SceneNode* n = scene_ ? scene_->FindRoot(path.substr(0, slash)) : nullptr;
    if (n && slash != std::string::npos) n = n->Find(path.substr(slash + 1));
    EXPECT_TRUE(n) << "no node " << path;
    return *n;
  }
  RollerController& Roller() { return *Find("Player/Roller").GetComponent<RollerController>(); }
  SceneNode& Spin() { return Find("Player/Roller/Spin"); }
  SceneNode& Holder() { return Find("Holder"); }
  /// The body on the roller now (the first one under the rolling node, which also carries the
  /// picked-up items).
  SceneNode* Body() {
    for (std::size_t i = 0; i < Spin().ChildCount(); ++i)
      if (Spin().Child(i).Name() == "Body") return &Spin().Child(i);
    return nullptr;
  }
  /// Parts of the body under a node (the rolling node also carries the picked-up items).
  static int Bodies(const SceneNode& n) {
    int count = 0;
    for (std::size_t i = 0; i < n.ChildCount(); ++i) count += n.Child(i).Name() == "Body";
    return count;
  }
  static float Width(const SceneNode& n) { return n.GetComponent<Renderer>()->WorldBounds().Size().x; }
  static float CentreX(const SceneNode& n) { return n.GetComponent<Renderer>()->WorldBounds().Center().x; }
  /// A blade across the track at x, `z` ahead, as scene data makes one.
  SceneNode& AddBlade(float x, float z) {
    SceneNode& n = world->CreateNode("Blade" + std::to_string(blades_++), &Find("Blades"));
    n.SetPosition({x, 0.6f, z});
    n.AddComponent<Blade>();
    auto& box = n.AddComponent<BoxCollider>();
    box.SetSize({0.05f, 1.2f, 0.2f});
    box.SetTrigger(true);
    return n;
  }
  void Start() { LevelController::Instance->LevelStart(); }
  /// Steps until `done` holds, at most `maxFrames`; false when it never did.
  template <class Pred>
  bool FrameUntil(Pred done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    return done();
  }
  const DebugLog& Log() const { return world->GetServices().Log(); }

  Scene* scene_ = nullptr;
  int blades_ = 0;
};

TEST_F(IngredientSlicerTest, BladeCutsTheBodyTheWiderPartStaysTheRollerShedsAndRecentres) {
  Load("cut.json");
  SceneNode& body = *Body();
  const double whole = MeshTopology::Volume(*body.GetComponent<Renderer>()->SharedMesh()) * 2.5;
  Start();
  ASSERT_TRUE(FrameUntil([&] { return Roller().Items().size() == 2; })) << "both items picked up";
  ASSERT_TRUE(FrameUntil([&] { return Holder().ChildCount() > 0 && Holder().Child(0).Name() == "Body"; }));
  // The cut at x = 0.6 leaves 1.85 behind the plane and 0.65 in front: the negative part stays.
  SceneNode& cutOff = Holder().Child(0);
  EXPECT_EQ(Body(), &body);
  EXPECT_EQ(Bodies(Spin()), 1);
  EXPECT_NEAR(Width(body), 1.85f, 0.02f);
  EXPECT_NEAR(Width(cutOff), 0.65f, 0.02f);
  EXPECT_EQ(body.GetComponent<IngredientSlicer>()->maxSliceCount, 2);
  EXPECT_EQ(cutOff.GetComponent<IngredientSlicer>()->maxSliceCount, 2);
  const double parts = (MeshTopology::Volume(*body.GetComponent<Renderer>()->SharedMesh()) +
                        MeshTopology::Volume(*cutOff.GetComponent<Renderer>()->SharedMesh())) *
                       2.5;
  EXPECT_NEAR(parts, whole, 1e-4 * whole);
  for (SceneNode* part : {&body, &cutOff}) {
    EXPECT_TRUE(MeshTopology::IsClosed(*part->GetComponent<MeshCollider>()->SharedMesh()));
    EXPECT_TRUE(part->GetComponent<BladeSliceableAsync>());
  }
  const Ref<SceneNode> cutOffRef(cutOff);
  // The roller re-takes the kept body and sheds the item beyond its new end.
  ASSERT_TRUE(FrameUntil([&] { return Roller().Items().size() == 1; }, 60));
  EXPECT_EQ(Roller().Items()[0]->Name(), "Inside");
  EXPECT_EQ(Roller().RollerRenderer(), body.GetComponent<Renderer>());
  SceneNode* edge = Holder().Find("Edge");
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->Tag(), "Untagged");
  // Then the roller slides sideways until the kept part's centre has passed the handle.
  ASSERT_TRUE(FrameUntil([&] { return CentreX(body) > Roller().RollerHandler()->Position().x; }, 120));
  const float slid = Spin().Position().x;
  EXPECT_GT(slid, 0.3f);
  Frame(30);
  EXPECT_NEAR(Spin().Position().x, slid, 0.1f) << "it stops once the centre has passed";
  EXPECT_TRUE(cutOffRef) << "the cut-off part lives on for a while";
  RunFor(5.0f);
  EXPECT_FALSE(cutOffRef) << "and is destroyed 5 s after the cut";
  EXPECT_EQ(Log().Count(LogLevel::Error), 0u);
  EXPECT_EQ(Log().Count(LogLevel::Warning), 0u);
}

TEST_F(IngredientSlicerTest, ACutOffPartIsWasteThatNoBladeCutsAgainNorMovesTheRoller) {
  Load("cut.json");
  Start();
  ASSERT_TRUE(FrameUntil([&] { return Bodies(Holder()) == 1; }));
  SceneNode& cutOff = Holder().Child(0);
  RunFor(1.0f);  // the roller has re-centred under the handle
  const float settled = Spin().Position().x;
  // A second blade through the middle of the part lying in the holder (0.6 to 1.25 wide).
  const Vec3 at = cutOff.GetComponent<Renderer>()->WorldBounds().Center();
  SceneNode& blade = AddBlade(at.x, at.z);
  blade.SetPosition(at);
  RunFor(2.0f);
  EXPECT_EQ(Bodies(Holder()), 1) << "the cut-off part was not cut again";
  EXPECT_NEAR(Spin().Position().x, settled, 1e-4f) << "the roller stays where it settled";
  EXPECT_EQ(Body()->GetComponent<IngredientSlicer>()->maxSliceCount, 2);
  EXPECT_EQ(Log().Count(LogLevel::Error), 0u);
}

TEST_F(IngredientSlicerTest, ACutThatKeepsTheCopyShedsOnlyWhatLiesBeyondTheKeptPart) {
  Load("cut.json");
  // After the first cut (x = 0.6) the waste passes run every 0.2 s; the second blade, on the
  // left, keeps the copy, and the roller re-takes its body 0.1 s after that cut.
  AddBlade(-0.7f, 20.0f);
  Start();
  ASSERT_TRUE(FrameUntil([&] { return Bodies(Holder()) == 2; }, 60 * 5)) << "two parts cut off";
  RunFor(1.0f);
  ASSERT_EQ(Roller().Items().size(), 1u) << "the item on the kept part stays";
  EXPECT_EQ(Roller().Items()[0]->Name(), "Inside");
  EXPECT_NE(Roller().RollerRenderer(), nullptr);
  EXPECT_GT(Width(Roller().RollerRenderer()->Node()), 1.4f) << "the wider part is the body";
}

TEST_F(IngredientSlicerTest, AKeptPartCentredUnderTheHandleIsNotMovedAndTheSlicerSaysSo) {
  Load("cut.json");
  // The cut at x = 0.6 keeps the part from -1.25 to 0.6: its centre lies where the handle is,
  // give or take the float noise that moving and cutting leave in a part's bounds.
  SceneNode& handle = Find("Player/Roller/Handle");
  handle.SetLocalPosition(handle.LocalPosition() + Vec3(-0.325f + 5e-5f, 0, 0));
  Start();
  ASSERT_TRUE(FrameUntil([&] { return Bodies(Holder()) == 1; }));
  ASSERT_NEAR(CentreX(*Body()), handle.Position().x, 1e-4f);
  RunFor(1.0f);
  EXPECT_TRUE(Log().Contains("Something Wrong With Slicer"));
  EXPECT_EQ(Log().Count(LogLevel::Error), 1u);
  EXPECT_FLOAT_EQ(Spin().Position().x, 0.0f) << "a centred part is not slid";
}

TEST_F(IngredientSlicerTest, ThreeCutsAreAllowedAndTheFourthBladeChangesNothing) {
  Load("cut.json");
  world->DestroyImmediate(Find("Blades/Right"));
  const float xs[4] = {0.7f, -0.6f, 0.45f, -0.4f};
  for (int i = 0; i < 4; ++i) AddBlade(xs[i], 8.0f + 8.0f * static_cast<float>(i));
  Start();
  ASSERT_TRUE(FrameUntil([&] { return Bodies(Holder()) == 3; }, 60 * 6)) << "three parts cut off";
  SceneNode& body = *Body();
  EXPECT_EQ(body.GetComponent<IngredientSlicer>()->maxSliceCount, 0);
  const auto mesh = body.GetComponent<Renderer>()->SharedMesh();
  const Vec3 p = Find("Player").Position();
  ASSERT_LT(p.z + 1.2f, 32.0f) << "the fourth blade is still ahead";
  ASSERT_TRUE(FrameUntil([&] { return Find("Player").Position().z > 34.0f; }, 60 * 4));
  Frame(5);
  EXPECT_EQ(Body(), &body);
  EXPECT_EQ(body.GetComponent<Renderer>()->SharedMesh(), mesh) << "the fourth contact cut nothing";
  EXPECT_EQ(body.GetComponent<IngredientSlicer>()->maxSliceCount, 0);
  EXPECT_EQ(Bodies(Spin()), 1);
}

TEST_F(IngredientSlicerTest, BodyWithNoCutsLeftIsNeverCut) {
  Load("cut.json");
  SceneNode& body = *Body();
  body.GetComponent<IngredientSlicer>()->maxSliceCount = 0;
  const auto mesh = body.GetComponent<Renderer>()->SharedMesh();
  Start();
  RunFor(3.0f);
  EXPECT_EQ(Body(), &body);
  EXPECT_EQ(body.GetComponent<Renderer>()->SharedMesh(), mesh);
  EXPECT_EQ(Bodies(Spin()), 1);
}

TEST_F(IngredientSlicerTest, BladeOnThePlayersLineLosesTheLevel) {
  Load("blade_on_the_line.json");
  std::vector<bool> ends;
  LevelController::Instance->OnLvlEnd.Subscribe([&](bool win) { ends.push_back(win); });
  Start();
  ASSERT_TRUE(FrameUntil([&] { return !ends.empty(); }, 180));
  EXPECT_FALSE(ends[0]) << "a blade touching the player loses the level";
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(IngredientSlicerTest, EqualHalvesStayOnTheRoller) {
  Load("cut.json");
  world->DestroyImmediate(Find("Blades/Right"));
  // Unrotated nodes, so that the two halves come out exactly as wide.
  Spin().SetLocalRotation(math::Identity());
  Body()->SetLocalRotation(math::Identity());
  SceneNode& blade = AddBlade(0.0f, 3.0f);
  Frame();
  for (int i = 0; i < 20 && Bodies(Spin()) < 2; ++i) {
    blade.SetPosition(blade.Position() - Vec3(0, 0, 0.1f));
    Frame();
  }
  ASSERT_TRUE(FrameUntil([&] { return Bodies(Spin()) == 2; }, 10));
  EXPECT_TRUE(Log().Contains("Slicing didnt work"));
  EXPECT_EQ(Holder().ChildCount(), 0u);
  EXPECT_FLOAT_EQ(Width(Spin().Child(0)), Width(Spin().Child(1)));
  EXPECT_EQ(Spin().Child(0).GetComponent<IngredientSlicer>()->maxSliceCount, 2);
  EXPECT_EQ(Spin().Child(1).GetComponent<IngredientSlicer>()->maxSliceCount, 2);
}

TEST_F(IngredientSlicerTest, ACutLeavingASliverIsRefusedAndCostsNoCut) {
  struct Case {
    float x;   // the first blade's line; the body spans -1.25 to 1.25
    bool cut;  // whether that blade cuts
  };
  // 2 % of the body's 2.5 is 0.05: a blade closer than that to an end cuts nothing.
  for (const Case c : {Case{1.23f, false}, Case{-1.22f, false}, Case{1.15f, true}}) {
    SCOPED_TRACE(testing::Message() << "blade at " << c.x);
    world = std::make_unique<World>();
    SetUp();
    Load("cut.json");
    world->DestroyImmediate(Find("Blades/Right"));
    AddBlade(c.x, 4.0f);
    AddBlade(0.0f, 12.0f);  // then one through the middle
    Start();
    ASSERT_TRUE(FrameUntil([&] { return Find("Player").Position().z > 7.0f; }));
    Frame(3);
    EXPECT_EQ(Bodies(Holder()), c.cut ? 1 : 0);
    EXPECT_EQ(Body()->GetComponent<IngredientSlicer>()->maxSliceCount, c.cut ? 2 : 3);
    ASSERT_TRUE(FrameUntil([&] { return Bodies(Holder()) == (c.cut ? 2 : 1); }, 180)) << "the next blade still cuts";
    EXPECT_EQ(Body()->GetComponent<IngredientSlicer>()->maxSliceCount, c.cut ? 1 : 2);
  }
}

TEST_F(IngredientSlicerTest, TheKeptCopyPicksUpFromTheMomentItIsKept) {
  Load("cut.json");
  world->DestroyImmediate(Find("Blades/Right"));
  AddBlade(-0.7f, 8.0f);  // the part right of the line is the wider: the copy stays
  SceneNode& original = *Body();
  Start();
  ASSERT_TRUE(FrameUntil([&] { return Bodies(Holder()) == 1; }));
  ASSERT_EQ(&Holder().Child(0), &original) << "the cut node went, its copy is the body";
  SceneNode& kept = *Body();
  // An item right in the kept part, on the frame of the cut: well before the 0.1 s refresh.
  SceneNode& item = world->CreateNode("Late", &Find("Items"));
  item.SetTag("Item");
  item.SetPosition(kept.GetComponent<Renderer>()->WorldBounds().Center() + Vec3(0, -0.3f, 0.3f));
  item.AddComponent<SphereCollider>().SetTrigger(true);
  Frame(2);
  ASSERT_FALSE(Roller().Items().empty());
  EXPECT_EQ(Roller().Items().back().Get(), &item);
  EXPECT_EQ(item.Parent(), &Spin()) << "carried on the roller";
  EXPECT_EQ(Roller().RollerRenderer(), kept.GetComponent<Renderer>());
}

TEST_F(IngredientSlicerTest, ABinReactsToTheBodyAfterACutAsBefore) {
  for (bool cutFirst : {false, true}) {
    SCOPED_TRACE(cutFirst ? "after a cut" : "uncut body");
    world = std::make_unique<World>();
    SetUp();
    Load("after_cut.json");
    if (!cutFirst) world->DestroyImmediate(Find("Blades/Right"));
    auto& bin = *Find("Bin").GetComponent<TrashContainer>();
    Start();
    ASSERT_TRUE(FrameUntil([&] { return bin.WasHit(); }, 240)) << "the roller reached the bin";
    EXPECT_EQ(Bodies(Holder()), cutFirst ? 1 : 0);
    EXPECT_EQ(Body()->GetComponent<MeshCollider>()->IsTrigger(), cutFirst);
    EXPECT_EQ(world->GetServices().GetHaptics().PlayedCount(HapticType::Medium), 1u);
    Frame(2);
    EXPECT_GT(Find("Bin").Position().z, 14.05f) << "knocked forward";
  }
}

TEST_F(IngredientSlicerTest, GrowthAfterACutKeepsTheBodyCentredOnTheRoller) {
  Load("after_cut.json");
  Start();
  ASSERT_TRUE(FrameUntil([&] { return Bodies(Holder()) == 1; }));
  SceneNode& handle = Find("Player/Roller/Handle");
  RunFor(1.5f);  // re-centred under the handle
  SceneNode& body = *Body();
  const float offset = CentreX(body) - handle.Position().x;
  ASSERT_LT(std::abs(offset), 0.1f);
  const float width = Width(body);
  Ref<SceneNode> last(Find("Pickups/Grow2"));
  ASSERT_TRUE(FrameUntil([&] { return !last; }, 600)) << "the roller took all three pickups";
  RunFor(0.6f);
  EXPECT_NEAR(body.LocalScale().x, 2.5f + 3 * 0.2f, 1e-4f);
  EXPECT_NEAR(Width(body), width * 3.1f / 2.5f, 0.01f) << "three growths";
  EXPECT_NEAR(CentreX(body) - handle.Position().x, offset, 0.005f) << "the kept part stays under the handle";
}
}  // namespace
