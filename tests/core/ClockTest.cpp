// The game clock under long frames, fast time scales and broken frame times.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/WorldFixture.h"

namespace {
/// Counts fixed steps and records the clock as FixedUpdate sees it.
class FixedProbe : public Behaviour {
 public:
  int steps = 0;
  std::vector<double> times;
  std::vector<float> deltas;
  void FixedUpdate() override {
    ++steps;
    times.push_back(GetWorld().GetTime().TimeSinceStart());
    deltas.push_back(GetWorld().GetTime().DeltaTime());
  }
};
}  // namespace

class ClockTest : public WorldFixture {
 protected:
  FixedProbe& probe = Node("probe").AddComponent<FixedProbe>();
  Time& clock = world->GetTime();
};

TEST_F(ClockTest, FixedStepsKeepUpWithGameTimeOnSlowFramesAndFastTimeScales) {
  struct Case {
    const char* name;
    float frame;      // real seconds per frame
    float timeScale;
  };
  const Case cases[] = {{"5 fps", 0.2f, 1.0f}, {"60 fps at time scale 10", 1.0f / 60.0f, 10.0f},
                        {"3 fps, clamped", 0.5f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world = std::make_unique<World>();
    auto& p = Node("probe").AddComponent<FixedProbe>();
    world->GetTime().SetTimeScale(c.timeScale);
    for (int i = 0; i < 30; ++i) world->Step(c.frame);
    const Time& t = world->GetTime();
    const double fixedDt = t.FixedDeltaTime();
    // Physics has stepped all the game time but less than one step.
    EXPECT_LE(t.FixedTime(), t.TimeSinceStart() + 1e-6);
    EXPECT_GT(t.FixedTime(), t.TimeSinceStart() - fixedDt);
    EXPECT_NEAR(p.steps * fixedDt, t.FixedTime(), 1e-4);
    // Inside FixedUpdate the clock reads the fixed clock: its step and the time it reaches.
    for (float d : p.deltas) EXPECT_FLOAT_EQ(d, t.FixedDeltaTime());
    for (std::size_t i = 0; i < p.times.size(); ++i)
      EXPECT_NEAR(p.times[i], (i + 1) * fixedDt, 1e-4) << "step " << i;
  }
}

TEST_F(ClockTest, BrokenFrameTimesCountAsNoTime) {
  Frame(3);
  const double before = clock.TimeSinceStart();
  const int stepsBefore = probe.steps;
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), -1.0f}) {
    world->Step(bad);
    EXPECT_EQ(clock.DeltaTime(), 0.0f);
    EXPECT_EQ(clock.TimeSinceStart(), before);
  }
  EXPECT_EQ(probe.steps, stepsBefore);
  clock.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(clock.TimeScale(), 0.0f);
  clock.SetTimeScale(1.0f);
  clock.SetFixedDeltaTime(std::numeric_limits<float>::infinity());
  clock.SetMaximumDeltaTime(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(clock.FixedDeltaTime(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(clock.MaximumDeltaTime(), 1.0f / 3.0f);
  Frame();  // the clock still runs normally
  EXPECT_NEAR(clock.TimeSinceStart(), before + kFrame, 1e-6);
  EXPECT_TRUE(std::isfinite(clock.UnscaledTime()));
}
