// The roller picks up, places, grows, sheds and lays down items through real contacts: the
// player runs the roller into items on the track of a small test scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animation/Animator.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/SphereCollider.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"
#include "game/run/ItemController.h"
#include "game/run/PlayerMovementController.h"
#include "game/run/RollerController.h"
#include "game/run/RunFixture.h"

namespace {
class RollerTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    Load("roller.json");
  }
  RollerController& Roller() { return Get<RollerController>("Player/Roller"); }
  SceneNode& Body() { return Find("Player/Roller/Spin/Body"); }
  SceneNode& Spin() { return Find("Player/Roller/Spin"); }
  SceneNode& Holder() { return Find("Holder"); }
  /// A pickup lying on the track at (x, 0.25, z), made as scene data would make it.
  SceneNode& AddItem(const std::string& name, float x, float z, const std::string& tag = "Item") {
    SceneNode& n = world->CreateNode(name, &Find("Items"));
    n.SetPosition({x, 0.25f, z});
    n.SetTag(tag);
    n.AddComponent<SphereCollider>().SetRadius(0.25f);
    n.GetComponent<SphereCollider>()->SetTrigger(true);
    return n;
  }
  /// Starts the run (as a touch does) and lets the player run for `seconds`.
  void RunFor(float seconds) {
    if (!started_) {
      Frame();  // first frames: everyone attaches to the level events
      Level().LevelStart();
      started_ = true;
    }
    WorldFixture::RunFor(seconds);
  }
  std::vector<std::string> CarriedNames() {
    std::vector<std::string> names;
    for (auto& r : Roller().Items()) names.push_back(r ? r->Name() : "<gone>");
    return names;
  }
  std::size_t Haptics(HapticType t) const { return world->GetServices().GetHaptics().PlayedCount(t); }
  bool started_ = false;
};
}  // namespace

TEST_F(RollerTest, ItemsTouchedByTheRollerAreCarriedOnItsSurfaceInsideTheWidthBand) {
  RunFor(1.5f);
  EXPECT_EQ(CarriedNames(), (std::vector<std::string>{"Edge", "Inside"})) << "the untagged crate stays";
  SceneNode& edge = Find("Player/Roller/Spin/Edge");
  SceneNode& inside = Find("Player/Roller/Spin/Inside");
  EXPECT_EQ(Find("Items/Crate").Parent()->Name(), "Items");
  EXPECT_EQ(edge.LocalScale(), Vec3(0.6f));
  EXPECT_EQ(inside.LocalScale(), Vec3(0.6f));
  // Put on the body's surface (radius 0.5 around the axis), turning with it since.
  const Vec3 axis = Body().Position();
  for (SceneNode* item : {&edge, &inside}) {
    const Vec3 p = item->Position();
    EXPECT_NEAR(glm::length(Vec2(p.y - axis.y, p.z - axis.z)), 0.5f, 0.03f) << item->Name();
  }
  // A roller 2.5 wide on x = 0: the band ends 0.4 short of either edge.
  EXPECT_NEAR(edge.Position().x, 0.85f, 1e-4f);
  EXPECT_NEAR(inside.Position().x, -0.3f, 1e-4f);
  EXPECT_EQ(Haptics(HapticType::Light), 2u);

  // Each item's pickup effect played once, left behind where the pickup happened.
  auto& effect = Get<ParticleEffect>("Holder/VFX");
  EXPECT_EQ(effect.PlayCount(), 1);
  EXPECT_TRUE(Get<ItemController>("Player/Roller/Spin/Edge").IsCollected());
}

TEST_F(RollerTest, NarrowRollersCarryTheirItemsOnTwoLines) {
  struct Case {
    float width, arriveX, expectX;
  };
  // 1.5 wide: the margin is 1, so lower (0.25) lies right of upper (−0.25).
  const Case cases[] = {{1.5f, -0.7f, 0.25f}, {1.5f, 0.25f, -0.25f}, {1.5f, 0.7f, -0.25f},
                        {2.0f, 0.9f, 0.6f},   {2.5f, -1.2f, -0.85f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " at " << c.arriveX);
    world = std::make_unique<World>();
    started_ = false;
    SetUp();
    Body().SetLocalScale({c.width, 1, 1});
    for (const char* n : {"Items/Edge", "Items/Inside"}) world->DestroyImmediate(Find(n));
    SceneNode& item = AddItem("Probe", c.arriveX, 4);
    RunFor(1.0f);
    ASSERT_EQ(CarriedNames(), std::vector<std::string>{"Probe"});
    EXPECT_NEAR(item.Position().x, c.expectX, 1e-4f);
  }
}

TEST_F(RollerTest, AnItemEnteringTwiceIsCarriedOnce) {
  SceneNode& twin = AddItem("Twin", 0.5f, 5);
  auto& second = twin.AddComponent<SphereCollider>();  // two colliders: two entries at once
  second.SetRadius(0.25f);
  second.SetTrigger(true);
  second.SetCenter({0, 0, 0.3f});
  RunFor(1.5f);
  EXPECT_EQ(CarriedNames(), (std::vector<std::string>{"Edge", "Twin", "Inside"}));
}

TEST_F(RollerTest, WithoutASurfaceHitOnLayer8TheItemKeepsItsPlaceButComesInsideTheBand) {
  // The scene's ray mask is layers 5 and 8: a body on layer 3 is not seen, one on layer 5 is
  // hit but is no surface to put items on.
  for (int layer : {3, 5}) {
    SCOPED_TRACE(testing::Message() << "body on layer " << layer);
    world = std::make_unique<World>();
    started_ = false;
    SetUp();
    Body().SetLayer(layer);
    world->DestroyImmediate(Find("Items/Inside"));
    RunFor(1.0f);
    ASSERT_EQ(CarriedNames(), std::vector<std::string>{"Edge"});
    SceneNode& edge = Find("Player/Roller/Spin/Edge");
    const Vec3 axis = Body().Position();
    // Where it touched the body, outside the surface; only its x came inside the band.
    EXPECT_GT(glm::length(Vec2(edge.Position().y - axis.y, edge.Position().z - axis.z)), 0.6f);
    EXPECT_NEAR(edge.Position().x, 0.85f, 1e-4f);
  }
}

TEST_F(RollerTest, TheBodyTurnsOnlyWhileRollingAndItsItemsTurnWithIt) {
  const Quat before = Spin().LocalRotation();
  Frame(10);
  EXPECT_EQ(Spin().LocalRotation(), before) << "not before the run starts";
  RunFor(1.0f);
  SceneNode& edge = Find("Player/Roller/Spin/Edge");
  const Vec3 local = edge.LocalPosition();
  const Quat turned = Spin().LocalRotation();
  Frame(7);  // 360 degrees a second: 42 degrees more
  EXPECT_NEAR(glm::degrees(glm::angle(Spin().LocalRotation() * glm::inverse(turned))), 42.0f, 0.01f);
  EXPECT_EQ(edge.LocalPosition(), local) << "keeps its place on the body";
  EXPECT_NEAR(glm::distance(edge.Position(), Spin().TransformPoint(local)), 0.0f, 1e-5f);
}

TEST_F(RollerTest, AfterACutItemsBeyondTheNewEndsLeaveAsWasteEveryFifthOfASecond) {
  RunFor(1.5f);
  ASSERT_EQ(CarriedNames(), (std::vector<std::string>{"Edge", "Inside"}));
  // A cut that is not reported sheds nothing: no waste pass runs before the first refresh.
  Body().SetLocalScale({1.2f, 1, 1});  // 1.2 wide: Edge (x = 0.85) now lies beyond the end
  RunFor(1.0f);
  EXPECT_EQ(CarriedNames(), (std::vector<std::string>{"Edge", "Inside"}));

  Ref<SceneNode> edge(Find("Player/Roller/Spin/Edge"));
  Roller().AssignRollerCollider();  // as the slicer does once the cut is done
  RunFor(0.1f);
  EXPECT_TRUE(Roller().RollerCollider()->IsTrigger()) << "the refreshed body is a trigger";
  EXPECT_EQ(CarriedNames().size(), 2u);
  RunFor(0.1f);
  EXPECT_EQ(CarriedNames(), std::vector<std::string>{"Inside"});
  EXPECT_EQ(edge->Parent(), &Holder());
  EXPECT_EQ(edge->Tag(), "Untagged");
  RunFor(3.8f);
  EXPECT_TRUE(edge) << "destroyed 4 s after it left";
  RunFor(0.2f);
  EXPECT_FALSE(edge);
  // Later narrowing is caught by the passes that keep running.
  Body().SetLocalScale({0.4f, 1, 1});
  RunFor(0.25f);
  EXPECT_TRUE(CarriedNames().empty());
}

TEST_F(RollerTest, AfterARefreshTheStickFollowsTheBodyForTwoSeconds) {
  RunFor(0.2f);
  auto& stick = Get<SkinnedMesh>("Player/Roller/Handle/Stick");
  Body().SetLocalScale({1.25f, 1, 1});  // the body's mesh is 1 wide at scale 1: 1.25 wide
  Roller().AssignRollerCollider();
  RunFor(0.2f);
  EXPECT_NEAR(stick.GetBlendShapeWeight(0), 0.0f, 1e-3f);
  Body().SetLocalScale({2.5f, 1, 1});
  RunFor(0.2f);
  EXPECT_NEAR(stick.GetBlendShapeWeight(0), 45.0f, 1e-3f);
  RunFor(2.0f);
  Body().SetLocalScale({2.0f, 1, 1});
  RunFor(0.2f);
  EXPECT_NEAR(stick.GetBlendShapeWeight(0), 45.0f, 1e-3f) << "the refresh ticker has ended";
}

TEST_F(RollerTest, TheFinaleLaysTheItemsDownLastPickedFirstAndWins) {
  AddItem("Third", 0.2f, 8);
  std::vector<std::string> ends;
  RunFor(2.0f);
  ASSERT_EQ(CarriedNames(), (std::vector<std::string>{"Edge", "Inside", "Third"}));
  Level().OnLvlEnd.Subscribe([&](bool won) { ends.push_back(won ? "won" : "lost"); });

  Level().SetInsideBonusZone(true);
  const double t0 = world->GetTime().TimeSinceStart();
  std::vector<std::pair<std::string, double>> drops;
  double wonAt = -1;
  for (int i = 0; i < 120; ++i) {
    const std::size_t before = Holder().ChildCount();
    Frame();
    const double t = world->GetTime().TimeSinceStart() - t0;
    for (std::size_t k = before; k < Holder().ChildCount(); ++k)
      if (Holder().Child(k).Name() != "VFX") drops.emplace_back(Holder().Child(k).Name(), t);
    if (wonAt < 0 && !ends.empty()) wonAt = t;
  }
  ASSERT_EQ(drops.size(), 3u);
  EXPECT_EQ(drops[0].first, "Third");
  EXPECT_EQ(drops[1].first, "Inside");
  EXPECT_EQ(drops[2].first, "Edge");
  // 0.5 s, then one drop time (0.02 s, two frames at 60 frames per second) per item.
  const double frame = 1.0 / 60;
  EXPECT_NEAR(drops[0].second, 0.5, frame + 1e-6);
  EXPECT_NEAR(drops[1].second - drops[0].second, 2 * frame, 1e-4);
  EXPECT_NEAR(drops[2].second - drops[1].second, 2 * frame, 1e-4);
  EXPECT_NEAR(wonAt - drops[2].second, 2 * frame, 1e-4);
  EXPECT_EQ(ends, std::vector<std::string>{"won"});
  EXPECT_TRUE(Roller().Items().empty());

  for (const char* name : {"Holder/Third", "Holder/Inside", "Holder/Edge"}) {
    SceneNode& item = Find(name);
    EXPECT_FLOAT_EQ(item.Position().y, 0.2f) << name;
    EXPECT_NEAR(item.Forward().y, -1.0f, 1e-5f) << name << " faces down";
    EXPECT_EQ(item.Tag(), "Untagged") << name << " is never picked up again";
  }
  // The trail came 0.7 s after the finale began, as wide as the roller was then.
  auto& trail = Get<TrailEffect>("Player/Roller/Trail");
  EXPECT_TRUE(trail.Node().ActiveInHierarchy());
  EXPECT_NEAR(trail.StartWidth(), 2.5f, 1e-4f);
}

TEST_F(RollerTest, AFinaleWithNothingCarriedWinsAfterHalfASecond) {
  for (const char* n : {"Items/Edge", "Items/Inside"}) world->DestroyImmediate(Find(n));
  RunFor(0.5f);
  int wins = 0;
  Level().OnLvlEnd.Subscribe([&](bool won) { wins += won; });
  Level().SetInsideBonusZone(true);
  RunFor(0.49f);
  EXPECT_EQ(wins, 0);
  RunFor(0.03f);
  EXPECT_EQ(wins, 1);
}

TEST_F(RollerTest, WasteTakenDuringTheFinaleIsNotWaitedForAndTheLevelIsWonOnce) {
  Level().dropItemsTime = 0.3f;  // handed to the roller on the level's first frame
  AddItem("Third", 0.2f, 8);
  RunFor(2.0f);
  ASSERT_EQ(CarriedNames().size(), 3u);
  int wins = 0;
  Level().OnLvlEnd.Subscribe([&](bool won) { wins += won; });
  Level().SetInsideBonusZone(true);
  RunFor(0.55f);  // "Third" is down; "Inside" waits for 0.8 s
  EXPECT_EQ(CarriedNames(), (std::vector<std::string>{"Edge", "Inside"}));
  Body().SetLocalScale({1.2f, 1, 1});  // a cut leaves "Edge" (x = 0.85) beyond the body
  Roller().AssignRollerCollider();
  RunFor(0.22f);
  EXPECT_EQ(CarriedNames(), std::vector<std::string>{"Inside"}) << "shed between two drops";
  Level().EnterBonusZone();  // a second raise starts no second finale
  RunFor(0.4f);
  EXPECT_TRUE(CarriedNames().empty());
  EXPECT_EQ(Find("Holder/Inside").Position().y, 0.2f);
  RunFor(1.0f);
  EXPECT_EQ(wins, 1);
}

TEST_F(RollerTest, TheHandleGoesWhenTheLevelEndsAndTheBodyKeepsTurning) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    world = std::make_unique<World>();
    started_ = false;
    SetUp();
    RunFor(0.3f);
    Ref<SceneNode> handle(Find("Player/Roller/Handle"));
    Level().LevelEnd(won);
    Frame();
    EXPECT_FALSE(handle);
    EXPECT_EQ(Roller().RollerHandler(), nullptr);
    const Quat q = Spin().LocalRotation();
    Frame();
    EXPECT_NE(Spin().LocalRotation(), q);
  }
}
