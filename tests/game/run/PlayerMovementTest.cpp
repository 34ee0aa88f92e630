// The player runs and swerves through the real pointer, inside the level's track bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "game/run/PlayerMovementController.h"
#include "game/run/SwerveInputSystem.h"
#include "game/run/RunFixture.h"

namespace {
class PlayerMovementTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    Load("player.json");
    Frame();  // first frames: the movement attaches to the level events
  }
  SceneNode& Player() { return Find("Player"); }
  PlayerMovementController& Movement() { return Get<PlayerMovementController>("Player"); }
  void Start() { Level().LevelStart(); }
};
}  // namespace

TEST_F(PlayerMovementTest, BeforeTheRunNeitherTimeNorDragsMoveThePlayerNorPullItInside) {
  Player().SetPosition({7, 2, 40});
  Press(100);
  for (float x = 120; x < 400; x += 20) Drag(x);
  Release();
  Frame(30);
  EXPECT_FALSE(Movement().Run());
  EXPECT_EQ(Player().Position(), Vec3(7, 2, 40));
}

TEST_F(PlayerMovementTest, RunsForwardAndSwervesByThisFramesHorizontalPixels) {
  Start();
  Player().SetPosition({0, 1.5f, 0});
  Frame();
  EXPECT_FLOAT_EQ(Player().Position().y, 0.0f) << "put on the ground on the first running frame";
  EXPECT_NEAR(Player().Position().z, 6.0f / 60.0f, 1e-5f);

  Press(300, 500);  // a press alone never swerves, also on its own frame
  Hold(3);
  EXPECT_FLOAT_EQ(Player().Position().x, 0.0f);
  Drag(330, 900);  // 30 pixels right (the vertical part is ignored): 1/60 × 0.5 × 30
  EXPECT_NEAR(Player().Position().x, 0.25f, 1e-5f);
  EXPECT_NEAR(Movement().SwerveAmount(), 0.25f, 1e-5f);
  Hold(2);  // held still: no more sideways motion
  EXPECT_NEAR(Player().Position().x, 0.25f, 1e-5f);
  Drag(318);
  EXPECT_NEAR(Player().Position().x, 0.15f, 1e-5f);
  Release();
  Frame();
  EXPECT_NEAR(Player().Position().x, 0.15f, 1e-5f);
  EXPECT_NEAR(Player().Position().z, 6.0f * 11 / 60.0f, 1e-4f);
}

TEST_F(PlayerMovementTest, TheSameShareOfTheScreenSwervesTheSameOnEveryScreenAndFrameRate) {
  // A drag from 20 % to 50 % of the width over half a second, then 10 % back in one frame:
  // 0.3 × 720 design pixels × 0.5 / 60 = 1.8 units right, then 0.6 back.
  const struct {
    float width;
    int fps;
  } cases[] = {{450, 60}, {720, 60}, {1080, 60}, {720, 30}, {720, 120}, {450, 30}, {1080, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.width)) + " px at " + std::to_string(c.fps) + " fps");
    world = std::make_unique<World>();
    SetUp();
    world->SetScreenSize({c.width, c.width * 16 / 9});
    Start();
    const float dt = 1.0f / static_cast<float>(c.fps);
    auto step = [&](float share) {
      world->GetInput().SetPointer(true, {share * c.width, 300});
      world->Step(dt);
    };
    step(0.2f);
    const int frames = c.fps / 2;
    for (int i = 1; i <= frames; ++i) step(0.2f + 0.3f * static_cast<float>(i) / static_cast<float>(frames));
    EXPECT_NEAR(Player().Position().x, 1.8f, 1e-4f);
    step(0.4f);
    EXPECT_NEAR(Player().Position().x, 1.2f, 1e-4f);
  }
}

TEST_F(PlayerMovementTest, AFastDragMovesAtMostMaxSwerveAmountAndTheTrackBoundsHold) {
  Start();
  Press(0);
  Drag(2000);  // 16.7 world units asked for
  EXPECT_NEAR(Player().Position().x, 1.0f, 1e-5f);
  Drag(4000);
  Drag(6000);
  Drag(8000);
  EXPECT_FLOAT_EQ(Player().Position().x, 3.0f) << "held at +trackBoundsX";
  Drag(0);
  EXPECT_NEAR(Player().Position().x, 2.0f, 1e-5f);

  Player().SetPosition({0, 0, 19.95f});
  Frame(5);
  EXPECT_FLOAT_EQ(Player().Position().z, 20.0f) << "stops at +trackBoundsZ";
  EXPECT_TRUE(Movement().Run());
}

TEST_F(PlayerMovementTest, TheBonusZonePullsThePlayerToTheCentreLineWithinHalfASecond) {
  Start();
  Press(0);
  Drag(1000);
  Drag(2000);
  ASSERT_NEAR(Player().Position().x, 2.0f, 1e-5f);
  Level().SetInsideBonusZone(true);
  for (int i = 0; i < 15; ++i) Drag(2000.0f + 100 * i);  // still swerving right
  EXPECT_GT(Level().trackBoundsX, 0.0f);
  for (int i = 0; i < 16; ++i) Drag(3500.0f + 100 * i);
  EXPECT_FLOAT_EQ(Level().trackBoundsX, 0.0f);
  EXPECT_FLOAT_EQ(Player().Position().x, 0.0f);
  const float z = Player().Position().z;
  Frame();
  EXPECT_GT(Player().Position().z, z) << "running goes on";
}

TEST_F(PlayerMovementTest, AfterTheLevelEndsThePlayerStaysAndDragsAreIgnored) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    Level().LevelStart();
    Frame(10);
    Level().LevelEnd(won);
    const Vec3 at = Player().Position();
    Press(100);
    Drag(400);
    Drag(900);
    Release();
    Frame(10);
    EXPECT_EQ(Player().Position(), at);
    EXPECT_TRUE(Movement().Run());
    // Each level brings its own player: a fresh one for the other outcome.
    world = std::make_unique<World>();
    SetUp();
  }
}

TEST_F(PlayerMovementTest, AnInfiniteDragInAFrameWithoutTimeLeavesThePlayerOnTheTrack) {
  Start();
  Player().SetPosition({1, 0, 10});
  Frame();
  // The pointer jumps between the float extremes (an infinite movement) in a frame of 0 s.
  world->GetInput().SetPointer(true, {-3.4e38f, 640});
  world->Step(0.0f);
  world->GetInput().SetPointer(true, {3.4e38f, 640});
  world->Step(0.0f);
  Drag(3.4e38f);
  const Vec3 p = Player().Position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << p.x << " " << p.z;
  EXPECT_LE(std::abs(p.x), Level().trackBoundsX);
  Release();
  Frame(10);
  EXPECT_GT(Player().Position().z, p.z) << "still running";
}
