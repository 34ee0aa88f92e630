#include "core/tween/TweenSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/World.h"
#include "core/tween/TweenService.h"

namespace {

class TweenSequenceTest : public ::testing::Test {
 protected:
  // A linear float tween that logs "<name>+" when it begins and "<name>-" when it completes.
  TweenPtr Logged(const std::string& name, float& value, float end, float duration) {
    auto t = tweens.To([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
    t->SetEase(Ease::Linear)
        .OnStart([this, name] { log.push_back(name + "+"); })
        .OnComplete([this, name] { log.push_back(name + "-"); });
    return t;
  }

  World world;
  TweenService& tweens = world.Tweens();
  std::vector<std::string> log;
};

TEST_F(TweenSequenceTest, AppendJoinInsertIntervalAndCallbackKeepTheirPlaces) {
  // a: 0-1 s, b: 1-2 s, c: 1-1.5 s (joined to b), d: 0.25-0.75 s, then 0.5 s of nothing and a
  // callback at 2.5 s. Played once in quarter-second steps and once in a single long step.
  for (float step : {0.25f, 10.0f}) {
    SCOPED_TRACE(step);
    log.clear();
    float x = 0, y = 0, z = 0;
    auto a = Logged("a", x, 1.0f, 1.0f);
    auto b = Logged("b", x, 3.0f, 1.0f);
    auto c = Logged("c", y, 5.0f, 0.5f);
    auto d = Logged("d", z, 2.0f, 0.5f);
    auto seq = tweens.Sequence();
    seq->Append(a).Append(b).Join(c).Insert(0.25f, d).AppendInterval(0.5f).AppendCallback([&] {
      log.push_back("cb");
    });
    seq->OnComplete([&] { log.push_back("seq-"); });
    EXPECT_FLOAT_EQ(seq->Duration(), 2.5f);
    EXPECT_EQ(tweens.ActiveCount(), 1u);  // the sequence drives its tweens

    std::vector<float> xs;
    while (seq->IsActive()) {
      tweens.Step(step);
      xs.push_back(x);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "d+", "d-", "a-", "b+", "c+", "c-", "b-", "cb",
                                             "seq-"}));
    // b began from the value a left, at its own turn.
    EXPECT_EQ(std::static_pointer_cast<ValueTween<float>>(b)->StartValue(), 1.0f);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 5.0f);
    EXPECT_EQ(z, 2.0f);
    if (step == 0.25f) {
      EXPECT_EQ(xs, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 2.5f, 3, 3, 3}));
    }
    EXPECT_EQ(tweens.ActiveCount(), 0u);
  }
}

TEST_F(TweenSequenceTest, CallbackFiresInTheStepThatReachesIt) {
  int calls = 0;
  auto seq = tweens.Sequence();
  seq->AppendInterval(1.0f).AppendCallback([&] { ++calls; }).AppendInterval(1.0f);
  tweens.Step(0.75f);
  EXPECT_EQ(calls, 0);
  tweens.Step(0.25f);
  EXPECT_EQ(calls, 1);
  tweens.Step(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seq->IsActive());
}

TEST_F(TweenSequenceTest, LoopsRestartOrYoyoTheTimeline) {
  struct Case {
    LoopType type;
    std::vector<float> values;  // after each half-second step of a 1 s tween from 0 to 1
  };
  const Case cases[] = {
      {LoopType::Restart, {0.5f, 1, 0.5f, 1}},
      {LoopType::Yoyo, {0.5f, 1, 0.5f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    float x = 0;
    int callbacks = 0, loops = 0, completes = 0;
    auto seq = tweens.Sequence();
    seq->Append(tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2, c.type)
        .OnStepComplete([&] { ++loops; })
        .OnComplete([&] { ++completes; });
    for (float expected : c.values) {
      tweens.Step(0.5f);
      EXPECT_FLOAT_EQ(x, expected);
    }
    // Callbacks fire on forward passes only.
    EXPECT_EQ(callbacks, c.type == LoopType::Yoyo ? 1 : 2);
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(seq->IsActive());
  }
}

TEST_F(TweenSequenceTest, KillFromACallbackStopsTheWholeTimeline) {
  float x = 0, y = 0;
  auto seq = tweens.Sequence();
  seq->Append(Logged("a", x, 1.0f, 1.0f))
      .AppendCallback([&] { seq->Kill(); })
      .Append(Logged("b", y, 1.0f, 1.0f));
  seq->OnComplete([&] { log.push_back("seq-"); });
  tweens.Step(5.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-"}));
  EXPECT_EQ(y, 0.0f);
  EXPECT_FALSE(seq->IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, OnlyFreshTweensCanBeAdded) {
  float x = 0, y = 0;
  auto fresh = [&](float& v) {
    return tweens.To([&v] { return v; }, [&v](float n) { v = n; }, 1.0f, 1.0f);
  };
  auto running = fresh(x);
  tweens.Step(0.1f);  // running has begun
  auto owned = fresh(y);
  auto killed = fresh(y);
  killed->Kill();
  auto first = tweens.Sequence();
  auto second = tweens.Sequence();
  first->Append(owned);
  second->Append(owned);  // already in a sequence
  second->Append(running);
  second->Append(killed);
  second->Append(first);
  first->Append(second);  // would contain itself
  first->Append(*first);
  EXPECT_EQ(first->ItemCount(), 1u);
  EXPECT_EQ(second->ItemCount(), 1u);
  EXPECT_EQ(tweens.ActiveCount(), 2u);  // running and second

  // A sequence inside a sequence plays as one of its items.
  tweens.Step(0.5f);
  EXPECT_GT(y, 0.0f);
  tweens.Step(0.5f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_FALSE(second->IsActive());
  EXPECT_EQ(x, 1.0f);
}

}  // namespace
