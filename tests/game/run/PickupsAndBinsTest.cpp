// Widening pickups and trash bins react to the roller's real contacts on a test track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animation/Animator.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/RigidBody.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "game/run/RollerController.h"
#include "game/run/TrashContainer.h"
#include "game/run/RunFixture.h"

namespace {
class PickupsAndBinsTest : public RunFixture {
 protected:
  void Start(const std::string& scene) {
    Load(scene);
    Frame();
    Level().LevelStart();
  }
  RollerController& Roller() { return Get<RollerController>("Player/Roller"); }
  SceneNode& Body() { return Find("Player/Roller/Spin/Body"); }
  SceneNode& Holder() { return Find("Holder"); }
  std::size_t Haptics(HapticType t) const { return world->GetServices().GetHaptics().PlayedCount(t); }
};
}  // namespace

TEST_F(PickupsAndBinsTest, AWideningPickupGrowsTheRollerOnceAndTheStickFollowsEveryStep) {
  struct Case {
    float startScale, stickAtEnd;
  };
  // The body's mesh is 1 wide at scale 1; the stick's weight is 36 × width − 45.
  for (const Case c : {Case{1.0f, 36 * 1.2f - 45}, Case{1.05f, 0.0f}, Case{2.3f, 45.0f}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.startScale);
    world = std::make_unique<World>();
    SetUp();
    Load("growth.json");
    Body().SetLocalScale({c.startScale, 1, 1});
    Ref<SceneNode> pickup(Find("Pickup"));
    Frame();
    Level().LevelStart();
    auto& stick = Get<SkinnedMesh>("Player/Roller/Handle/Stick");
    int frames = 0;
    while (pickup && frames < 120) Frame(), ++frames;
    ASSERT_FALSE(pickup) << "the roller reached the pickup, which went";
    EXPECT_EQ(Haptics(HapticType::Medium), 1u);
    EXPECT_EQ(Get<Animator>("Player/Roller").TriggerLog(), std::vector<std::string>{"ColorChange"});
    // Over the next 0.5 s the body widens by 0.2 and the stick is set on every step.
    for (int i = 0; i < 30; ++i) {
      Frame();
      EXPECT_NEAR(stick.GetBlendShapeWeight(0), 36 * Roller().Width() - 45, 1e-3f) << "step " << i;
    }
    EXPECT_FLOAT_EQ(Body().LocalScale().x, c.startScale + 0.2f);
    EXPECT_NEAR(stick.GetBlendShapeWeight(0), c.stickAtEnd, 1e-3f);
    Frame(30);
    EXPECT_FLOAT_EQ(Body().LocalScale().x, c.startScale + 0.2f) << "one growth only";
  }
}

TEST_F(PickupsAndBinsTest, TheWideningPickupSpinsWhileItWaits) {
  Load("growth.json");
  const Quat q = Find("Pickup").LocalRotation();
  Frame(3);
  EXPECT_GT(glm::angle(Find("Pickup").LocalRotation() * glm::inverse(q)), 0.1f);
}

TEST_F(PickupsAndBinsTest, ABinHitByTheRollerIsKnockedForwardSpillsAheadAndBreaks) {
  for (float bound : {3.0f, 0.0f}) {
    SCOPED_TRACE(testing::Message() << "track bound " << bound);
    world = std::make_unique<World>();
    SetUp();
    Start("bins.json");
    Level().trackBoundsX = bound;  // 0 as in the bonus zone, once the player is centred
    Ref<SceneNode> bin(Find("Bin"));
    auto& container = Get<TrashContainer>("Bin");
    auto& effect = Get<ParticleEffect>("Bin/VFX");
    std::vector<Ref<SceneNode>> contents{&Find("Bin/A"), &Find("Bin/B"), &Find("Bin/Wide")};
    std::vector<Vec3> from;
    for (auto& c : contents) from.push_back(c->Position());

    int frames = 0;
    while (!container.WasHit() && frames < 120) Frame(), ++frames;
    ASSERT_TRUE(container.WasHit());
    const double hitAt = world->GetTime().TimeSinceStart();
    EXPECT_EQ(Haptics(HapticType::Medium), 1u);
    Frame();
    EXPECT_EQ(bin->GetComponent<Renderer>(), nullptr) << "broken apart the frame after the hit";
    EXPECT_EQ(bin->GetComponent<RigidBody>(), nullptr);
    EXPECT_EQ(effect.PlayCount(), 1);
    EXPECT_GT(bin->Position().z, 4.05f) << "knocked forward";

    // Spilled from the last to the first, 0.3 s after the hit and one drop time apart.
    std::vector<std::pair<std::string, double>> left;
    while (world->GetTime().TimeSinceStart() - hitAt < 0.6) {
      const std::size_t before = Holder().ChildCount();
      Frame();
      for (std::size_t k = before; k < Holder().ChildCount(); ++k)
        left.emplace_back(Holder().Child(k).Name(), world->GetTime().TimeSinceStart() - hitAt);
    }
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].first, "Wide");
    EXPECT_EQ(left[1].first, "B");
    EXPECT_EQ(left[2].first, "A");
    EXPECT_NEAR(left[0].second, 0.3, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(left[1].second - left[0].second, 2.0 / 60, 1e-4);
    EXPECT_EQ(contents[2]->Tag(), "Untagged") << "not a pickup before 0.4 s";
    // Each lands 8 further on, inside the track, at 0.2, face down, 0.3 s after it left.
    while (world->GetTime().TimeSinceStart() - hitAt < left[2].second + 0.3) Frame();
    for (std::size_t i = 0; i < 3; ++i) {
      SceneNode& item = *contents[i];
      const Vec3 p = item.Position();
      EXPECT_NEAR(p.y, 0.2f, 1e-4f) << item.Name();
      EXPECT_NEAR(item.Forward().y, -1.0f, 1e-5f) << item.Name();
      EXPECT_LE(std::abs(p.x), bound + 1e-5f) << item.Name();
      EXPECT_GT(p.z, from[i].z + 7.0f) << item.Name();
    }
    EXPECT_NEAR(contents[2]->Position().x, bound, 1e-5f) << "x = 5 lands on the bound";
    while (world->GetTime().TimeSinceStart() - hitAt < left[0].second + 0.4 + 1e-6) Frame();
    EXPECT_EQ(contents[2]->Tag(), "Item") << "a pickup 0.4 s after it left";
    while (world->GetTime().TimeSinceStart() - hitAt < 1.48) Frame();
    EXPECT_TRUE(bin);
    Frame(3);
    EXPECT_FALSE(bin) << "destroyed 1.5 s after the hit";
    // The spilled items are pickups now: the roller collects those in its way.
    RunFor(2.0f);
    std::size_t carried = 0;
    for (auto& c : contents)
      if (c && c->Parent() == Roller().Roller()) ++carried;
    EXPECT_GE(carried, 2u);
  }
}

TEST_F(PickupsAndBinsTest, ABinReactsToItsFirstRollerContactOnly) {
  Load("bins.json");
  // A second "Roller" collider on the body: two contacts begin in the same step.
  SceneNode& twin = world->CreateNode("Twin", &Find("Player/Roller/Spin"));
  twin.SetTag("Roller");
  twin.AddComponent<BoxCollider>().SetSize({1, 1, 1});
  Frame();
  Level().LevelStart();
  auto& container = Get<TrashContainer>("Bin");
  while (!container.WasHit()) Frame();
  RunFor(0.6f);
  EXPECT_EQ(Haptics(HapticType::Medium), 1u) << "one reaction";
  EXPECT_EQ(Holder().ChildCount(), 3u) << "one spill of three items";
}

TEST_F(PickupsAndBinsTest, OtherCollidersLeaveBinsAloneAndAnEmptyBinStillBreaks) {
  Start("bins.json");
  auto& empty = Get<TrashContainer>("Empty");
  // An untagged solid box pushed into the empty bin changes nothing.
  SceneNode& crate = world->CreateNode("Crate");
  crate.AddComponent<BoxCollider>().SetSize({1, 1, 1});
  crate.SetPosition({-2.5f, 0.6f, 3.3f});
  Frame(3);
  crate.SetPosition({-2.5f, 0.6f, 3.8f});
  Frame(3);
  EXPECT_FALSE(empty.WasHit());
  world->DestroyImmediate(crate);

  // The player swerves left into the empty bin.
  Ref<SceneNode> bin(Find("Empty"));
  Press(600);
  for (int i = 1; i <= 12; ++i) Drag(600.0f - 30 * i);
  Release();
  int frames = 0;
  while (!empty.WasHit() && frames < 120) Frame(), ++frames;
  ASSERT_TRUE(empty.WasHit());
  Frame();
  EXPECT_EQ(bin->GetComponent<RigidBody>(), nullptr);
  RunFor(1.6f);
  EXPECT_FALSE(bin);
}
