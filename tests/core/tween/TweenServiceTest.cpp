/*
 * Exercises the tween service owned by a World, stepping it by hand with chosen time slices so
 * that values at known moments can be compared. A tween is given a getter, a setter, an end value
 * and a duration; the lambdas mostly capture local variables by reference, so steps write straight
 * into them. The returned handle sets ease, loops, delay and callbacks, and can pause or kill the
 * tween. Time scale enters when the World itself is stepped.
 */
#include "core/tween/TweenService.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/World.h"

namespace {

class TweenServiceTest : public ::testing::Test {
 protected:
  // Must be declared before tweens: members are initialised in declaration order, and the
  // reference is taken from this world.
  World world;
  TweenService& tweens = world.Tweens();
};

TEST_F(TweenServiceTest, FloatTweenReadsStartOnFirstStepAndLandsExactlyOnEnd) {
  float x = 5.0f;
  int updates = 0, completes = 0;
  auto t = tweens.To([&] { return x; }, [&](float v) { x = v; }, 0.7f, 1.0f);
  t->SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; });
  EXPECT_EQ(tweens.ActiveCount(), 1u);

  // Nothing happens before the next step; the start value is read then, not at creation.
  x = 0.1f;
  tweens.Step(0.25f);
  EXPECT_NEAR(x, 0.1f + 0.6f * 0.25f, 1e-6f);
  tweens.Step(0.25f);
  tweens.Step(0.25f);
  EXPECT_NEAR(x, 0.1f + 0.6f * 0.75f, 1e-6f);
  EXPECT_EQ(completes, 0);
  tweens.Step(0.3f);  // past the end: clamps to the end value, bit for bit
  // Compared exactly because start + (end - start) can miss 0.7f by a rounding error, so the end
  // value itself has to be written.
  EXPECT_EQ(x, 0.7f);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(t->IsComplete());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  tweens.Step(0.25f);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenServiceTest, DefaultEaseIsOutQuadAndCanBeChanged) {
  float a = 0, b = 0;
  tweens.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
  // The first tween has not been stepped yet, so its later 0.75, which is 1 - (1 - 0.5)^2, shows
  // that the default ease is taken at creation and a change leaves existing tweens alone.
  tweens.SetDefaultEase(Ease::Linear);
  tweens.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
  tweens.Step(0.5f);
  EXPECT_FLOAT_EQ(a, 0.75f);
  EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenServiceTest, IntTweenRoundsAndEndsOnTotal) {
  int coins = 7;
  std::vector<int> seen;
  int completes = 0;
  tweens.To([&] { return coins; }, [&](int v) { coins = v; }, 14, 1.5f)
      ->SetEase(Ease::Linear)
      .OnUpdate([&] { seen.push_back(coins); })
      .OnComplete([&] { ++completes; });
  for (int i = 0; i < 12; ++i) tweens.Step(0.125f);
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen.front(), 8);  // 0.125 s of 1.5 s: 7 + 0.58 rounds to 8
  EXPECT_EQ(seen[6], 11);      // 0.875 s: 7 + 4.08
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_EQ(coins, 14);
  EXPECT_EQ(completes, 1);

  // Counting down works the same way.
  int down = 7;
  tweens.To([&] { return down; }, [&](int v) { down = v; }, 0, 0.3f);
  for (int i = 0; i < 3; ++i) tweens.Step(0.125f);
  EXPECT_EQ(down, 0);
}

TEST_F(TweenServiceTest, Vec3TweenMovesEveryComponent) {
  Vec3 offset(1, 2, 3);
  tweens.To([&] { return offset; }, [&](Vec3 v) { offset = v; }, Vec3(1, 5, -3), 2.0f)
      ->SetEase(Ease::Linear);
  tweens.Step(1.0f);
  EXPECT_FLOAT_EQ(offset.x, 1.0f);
  EXPECT_FLOAT_EQ(offset.y, 3.5f);
  EXPECT_FLOAT_EQ(offset.z, 0.0f);
  tweens.Step(1.0f);
  EXPECT_EQ(offset, Vec3(1, 5, -3));
}

TEST_F(TweenServiceTest, ZeroDurationCompletesOnFirstStepThroughEveryLoop) {
  float x = 0;
  int steps = 0, completes = 0;
  tweens.To([&] { return x; }, [&](float v) { x = v; }, 3.0f, 0.0f)
      ->SetLoops(3)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { ++completes; });
  // A step of no time has to finish the tween: progress cannot be found by dividing by the
  // duration, and the three loops complete inside this one call.
  tweens.Step(0.0f);
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenServiceTest, DelayPostponesTheStartValueRead) {
  float x = 0;
  int starts = 0;
  tweens.To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f)
      ->SetEase(Ease::Linear)
      .SetDelay(0.5f)
      .OnStart([&] { ++starts; });
  tweens.Step(0.25f);
  EXPECT_EQ(starts, 0);
  x = 4.0f;  // changed during the delay: this is the value the tween starts from
  // 0.75 s have passed, 0.5 s of them delay, so the remaining 0.25 s carries over into the tween
  // within the same step: 4 + 6 * 0.25 = 5.5.
  tweens.Step(0.5f);
  EXPECT_EQ(starts, 1);
  EXPECT_FLOAT_EQ(x, 4.0f + 6.0f * 0.25f);
}

TEST_F(TweenServiceTest, LoopTypesPlayEachLoopTheirWay) {
  struct Case {
    LoopType type;
    std::vector<float> values;  // after each half-second step, loops of 1 s from 0 to 10
  };
  // A step ending on a loop boundary shows the end of the finished loop, not the start of the
  // next: Restart reads 10 at 1 s, not 0. Yoyo finishes on 10 because its third loop runs forward
  // again, and Incremental adds 10 per loop, giving 30.
  const Case cases[] = {
      {LoopType::Restart, {5, 10, 5, 10, 5, 10}},
      {LoopType::Yoyo, {5, 10, 5, 0, 5, 10}},
      {LoopType::Incremental, {5, 10, 15, 20, 25, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    float x = 0;
    int steps = 0, completes = 0;
    auto t = tweens.To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f);
    t->SetEase(Ease::Linear)
        .SetLoops(3, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    for (float expected : c.values) {
      tweens.Step(0.5f);
      EXPECT_FLOAT_EQ(x, expected);
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->IsActive());
  }
}

TEST_F(TweenServiceTest, EndlessLoopRunsUntilKilledAndKillCompleteEndsTheLoop) {
  float x = 0;
  int steps = 0, completes = 0;
  auto t = tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
  t->SetEase(Ease::Linear).SetLoops(-1).OnStepComplete([&] { ++steps; }).OnComplete([&] {
    ++completes;
  });
  for (int i = 0; i < 20; ++i) tweens.Step(0.25f);  // 5 s: five loops
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(x, 1.0f);
  tweens.Step(0.125f);
  EXPECT_TRUE(t->IsActive());
  EXPECT_FLOAT_EQ(x, 0.125f);
  EXPECT_EQ(completes, 0);
  // Completing an endless tween ends the loop in progress: x jumps from 0.125 to 1, the step
  // callback fires a sixth time and OnComplete fires once.
  t->Kill(true);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenServiceTest, PauseHoldsAndPlayResumes) {
  float x = 0;
  auto t = tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
  t->SetEase(Ease::Linear);
  tweens.Step(0.25f);
  t->Pause();
  // A paused tween ignores this time but stays in the active count; had the 0.5 s counted, the
  // next 0.5 s would have carried it past its end.
  tweens.Step(0.5f);
  EXPECT_FLOAT_EQ(x, 0.25f);
  EXPECT_FLOAT_EQ(t->Elapsed(), 0.25f);
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  t->Play();
  tweens.Step(0.5f);
  EXPECT_FLOAT_EQ(x, 0.75f);
  EXPECT_FLOAT_EQ(t->Elapsed(), 0.75f);
  EXPECT_FLOAT_EQ(t->Duration(), 1.0f);
}

TEST_F(TweenServiceTest, CallbacksMayKillAndCreateTweensDuringTheStep) {
  float a = 0, b = 0, c = 0;
  std::vector<std::string> log;
  TweenPtr tb;
  auto ta = tweens.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
  tb = tweens.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
  // The lambda holds ta, tb, c and log by reference and goes on using them after killing its own
  // tween, so the closure has to stay alive until it returns.
  ta->SetEase(Ease::Linear).OnUpdate([&] {
    log.push_back("a");
    if (a >= 0.5f) {
      ta->Kill();  // itself, from its own callback
      tb->Kill();  // a later tween of this very step
      tweens.To([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear).OnUpdate([&] {
        log.push_back("c");
      });
    }
  });
  tb->OnUpdate([&] { log.push_back("b"); });
  tweens.Step(0.25f);
  tweens.Step(0.25f);  // a kills itself and b, and makes c, which waits for the next step
  // Tweens run in creation order. In the second step a reaches 0.5 and kills b before b's turn, so
  // b logs once.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  tweens.Step(0.25f);
  EXPECT_EQ(log.back(), "c");
  EXPECT_FLOAT_EQ(c, 0.25f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  // A plain Kill leaves the value where it was, so b keeps what its single step gave it.
  EXPECT_GT(b, 0.0f);
  EXPECT_LT(b, 1.0f);
}

TEST_F(TweenServiceTest, KillCompleteFromOwnUpdateLandsOnceOnEnd) {
  float x = 0;
  int completes = 0, updates = 0;
  TweenPtr t = tweens.To([&] { return x; }, [&](float v) { x = v; }, 2.0f, 1.0f);
  t->OnUpdate([&] {
     // Completing raises OnUpdate once more, which makes two updates in total; the count keeps
     // that second call from killing again.
     if (++updates == 1) t->Kill(true);
   }).OnComplete([&] {
    ++completes;
    t->Kill();  // harmless: already over
  });
  tweens.Step(0.1f);
  EXPECT_EQ(x, 2.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(updates, 2);
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenServiceTest, HandleCapturedInItsOwnCallbackDoesNotLeak) {
  // Under ASan a cycle through the callback would show up as a leak.
  float x = 0;
  TweenPtr self = tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f);
  self->OnComplete([self] { (void)self->IsActive(); });
  std::weak_ptr<Tween> watch = self;
  self.reset();
  tweens.Step(1.0f);
  // The finished tween must let go of its callback, which holds the handle by value; otherwise the
  // two keep each other alive. This empty step allows the release to come as late as the next
  // step.
  tweens.Step(0.0f);
  EXPECT_TRUE(watch.expired());

  // Endless ones are released with the service.
  auto endless = tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f);
  endless->SetLoops(-1).OnUpdate([endless] {});
}

TEST_F(TweenServiceTest, WorldStepDrivesTweensWithScaledTime) {
  float x = 0;
  tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear);
  world.GetTime().SetTimeScale(0.5f);
  for (int i = 0; i < 10; ++i) world.Step(0.1f);
  EXPECT_NEAR(x, 0.5f, 1e-4f);
}

TEST_F(TweenServiceTest, IntTweensSpanTheWholeIntRangeAndTinyDurationsStayDefined) {
  // Ends at the int limits, with an ease that overshoots both ways.
  int v = 0;
  std::vector<int> seen;
  // The span between the int limits is 2^32 - 1, so subtracting start from end in int would
  // overflow.
  tweens.To([&] { return std::numeric_limits<int>::min(); }, [&](int x) { v = x; },
            std::numeric_limits<int>::max(), 1.0f)
      ->SetEase(Ease::InOutBack)
      .OnUpdate([&] { seen.push_back(v); });
  for (int i = 0; i < 12; ++i) tweens.Step(0.1f);
  ASSERT_FALSE(seen.empty());
  // InOutBack dips below zero progress this early, which asks for a value under the int minimum;
  // converting that to int without a clamp would be undefined.
  EXPECT_EQ(seen.front(), std::numeric_limits<int>::min()) << "undershoot kept in range";
  EXPECT_NEAR(seen[4], 0.0, 1e9);  // about halfway
  EXPECT_EQ(v, std::numeric_limits<int>::max());

  // A 1e-9 s tween with many loops inside a sequence that plays back and forth: seeking back
  // into it divides seconds by a nanosecond.
  int coins = 0;
  float tail = 0;
  auto seq = tweens.Sequence();
  // The 1000 loops last a microsecond together. Seeking back from 3 s, 3 / 1e-9 is about 3e9, more
  // than an int can hold.
  seq->Append(tweens.To([&] { return 0; }, [&](int x) { coins = x; }, 100, 1e-9f)->SetLoops(1000));
  seq->Append(tweens.To([&] { return 0.0f; }, [&](float x) { tail = x; }, 1.0f, 3.0f));
  seq->SetLoops(2, LoopType::Yoyo);
  for (int i = 0; i < 70; ++i) tweens.Step(0.1f);
  EXPECT_EQ(coins, 0) << "played back to the start";
  EXPECT_FLOAT_EQ(tail, 0.0f);
}

}  // namespace
