#include <gtest/gtest.h>

#include "FinaleFixture.h"
#include "core/services/Haptics.h"
#include "game/run/CoinController.h"
#include "game/run/CoinMove.h"

namespace {
class CoinTest : public FinaleFixture {
 protected:
  std::size_t Sprites() const { return world->FindAllWithTag("FloatingCoin").size(); }
};

TEST_F(CoinTest, CollectedCoinIsCountedOnceWhenItsSpriteArrivesAfterTheCoinIsGone) {
  SLS::Data().Game.Coins.SetValue(10);
  SceneNode& coin = Make("templates/coin.json", Vec3(0, 0.5f, 4));
  Ref<SceneNode> coinRef(&coin);
  auto& ctrl = *coin.GetComponent<CoinController>();
  Frame();
  Drive(0.6f);  // the roller reaches the coin at about 0.5 s
  ASSERT_TRUE(ctrl.IsCollected());
  EXPECT_EQ(world->GetServices().GetHaptics().Records().size(), 1u);
  EXPECT_FALSE(coin.Find("Visual")->ActiveSelf());
  EXPECT_TRUE(coin.Find("FX")->ActiveSelf());
  ASSERT_EQ(Sprites(), 1u);
  Ref<SceneNode> sprite = ctrl.CoinSprite();
  // At the game's camera distance the sprite starts far deeper than the flight covers before
  // the coin's node goes: a flight hosted on the coin would never arrive.
  EXPECT_GT(sprite->Position().z - counter->Position().z, 8.0f);
  int lastCount = StoredCoins(), countedAtFrame = -1;
  for (int i = 0; i < 120 && countedAtFrame < 0; ++i) {
    Drive(kFrame);
    EXPECT_EQ(level->CoinsAmount(), StoredCoins() - 10) << "both change together";
    if (StoredCoins() != lastCount) countedAtFrame = i;
    lastCount = StoredCoins();
  }
  EXPECT_FALSE(coinRef) << "the coin's node went after timeToDestroy";
  EXPECT_GT(countedAtFrame, 0);
  EXPECT_EQ(StoredCoins(), 11);
  EXPECT_EQ(level->CoinsAmount(), 1);
  Frame();
  EXPECT_FALSE(sprite) << "the sprite goes on arrival";
  Drive(1.0f);
  EXPECT_EQ(StoredCoins(), 11) << "counted once";
}

TEST_F(CoinTest, SecondContactAndSpriteRemovedBeforeArrivalCountNothing) {
  SceneNode& a = Make("templates/coin.json", Vec3(0, 0.5f, 2));
  SceneNode& b = Make("templates/coin.json", Vec3(0, 0.5f, 2.3f));
  Frame();
  for (int i = 0; i < 60 && !b.GetComponent<CoinController>()->IsCollected(); ++i) Drive(kFrame);
  ASSERT_TRUE(a.GetComponent<CoinController>()->IsCollected());
  EXPECT_EQ(Sprites(), 2u) << "one sprite per coin";
  // A level starting to load takes the flying sprites away: those coins are not counted.
  for (SceneNode* s : world->FindAllWithTag("FloatingCoin")) world->Destroy(*s);
  // Back and through again while the coins still stand: a collected coin does not react.
  Drive(0.15f, -6.0f);
  Drive(0.15f);
  EXPECT_EQ(world->GetServices().GetHaptics().Records().size(), 2u);
  EXPECT_EQ(Sprites(), 0u);
  Drive(2.0f);
  EXPECT_EQ(StoredCoins(), 0);
  EXPECT_EQ(level->CoinsAmount(), 0);
}

TEST_F(CoinTest, ASpriteMarkedForDestructionInTheFrameItArrivesIsNotCounted) {
  SceneNode& coin = Make("templates/coin.json", Vec3(0, 0.5f, 2));
  Frame();
  for (int i = 0; i < 60 && !coin.GetComponent<CoinController>()->IsCollected(); ++i) Drive(kFrame);
  ASSERT_EQ(Sprites(), 1u);
  SceneNode& sprite = *world->FindAllWithTag("FloatingCoin").front();
  // The flight would arrive at this frame's end; a level load starting earlier in the frame
  // takes the sprite away, and the end-of-frame step of the flight must not count it.
  sprite.SetPosition(counter->Position());
  world->Destroy(sprite);
  Frame();
  EXPECT_EQ(Sprites(), 0u);
  EXPECT_EQ(StoredCoins(), 0);
  EXPECT_EQ(level->CoinsAmount(), 0);
}

TEST_F(CoinTest, SpriteStartingWithinOneOfTheCounterDepthCountsInTheCollectionFrame) {
  // A camera right above the coin: depth 0.8 beyond the counter's.
  SceneNode& coin = Make("templates/coin.json", Vec3(0, 0.5f, 3));
  Frame();
  Drive(0.3f);
  ASSERT_FALSE(coin.GetComponent<CoinController>()->IsCollected());
  camera->SetPosition(Vec3(0, 0.5f, 3) - camera->Forward() * 0.8f);
  roller->SetPosition(Vec3(0, 0.5f, 3));
  const int before = StoredCoins();
  Frame();
  ASSERT_TRUE(coin.GetComponent<CoinController>()->IsCollected());
  EXPECT_EQ(StoredCoins(), before + 1);
  EXPECT_EQ(level->CoinsAmount(), 1);
  EXPECT_EQ(Sprites(), 0u) << "destroyed at the end of that frame";
}

TEST_F(CoinTest, CoinMoveCountsOnCreationAndHomesOnlyWhenNearItsTarget) {
  SceneNode& magnet = Node("Magnet");
  magnet.SetTag("Magnet");
  magnet.SetPosition(Vec3(4, 0.5f, 4));
  magnet.AddComponent<BoxCollider>().SetSize(Vec3(0.5f));
  SceneNode& gone = Make("finale/coin_move.json", Vec3(0, 0.5f, 30));
  world->Destroy(gone);
  EXPECT_EQ(StoredCoins(), 1) << "counted on creation, even when destroyed in the same frame";
  EXPECT_EQ(level->CoinsAmount(), 0);

  SceneNode& far = Make("finale/coin_move.json", Vec3(-6, 0.5f, 10));
  SceneNode& near = Make("finale/coin_move.json", Vec3(4, 0.5f, 7.5f));
  const Vec3 screenPoint = far.GetComponent<CoinMove>()->TargetPosition();
  // The point lies 5 m in front of the camera, under the counter.
  EXPECT_NEAR(world->FindWithTag("MainCamera")->GetComponent<Camera>()->WorldToScreenPoint(screenPoint).z, 5.0f, 1e-3f);
  const Vec3 farStart = far.Position();
  Frame();
  // Far from the magnet: straight towards the screen point.
  const Vec3 moved = far.Position() - farStart;
  EXPECT_NEAR(glm::length(glm::cross(glm::normalize(moved), glm::normalize(screenPoint - farStart))), 0.0f, 1e-4f);
  // Near it: pulled towards the magnet as well, so off the straight line.
  EXPECT_GT(glm::length(glm::cross(glm::normalize(near.Position() - Vec3(4, 0.5f, 7.5f)),
                                   glm::normalize(screenPoint - Vec3(4, 0.5f, 7.5f)))), 0.01f);
  RunFor(2.0f);
  EXPECT_FALSE(far.ActiveSelf()) << "deactivated near the screen point";
  EXPECT_EQ(StoredCoins(), 3);
}
}  // namespace
