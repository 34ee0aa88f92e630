#include <gtest/gtest.h>

#include "FinaleFixture.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "game/run/BonusZone.h"
#include "game/run/BonusZoneHandler.h"
#include "game/run/BonusZoneVFX.h"

namespace {
// A zone of 25 segments 1.5 m long, in bands of 10, 10 and 5, starting 3 m down the track.
class BonusZoneTest : public FinaleFixture {
 protected:
  void SetUp() override {
    FinaleFixture::SetUp();
    zone = &Make("finale/bonus_zone.json", Vec3(0, 0, 3));
    vfx = zone->GetComponent<BonusZoneVFX>();
    level->OnBonusZone.Subscribe([this] { ++finales; });
    Frame();
  }
  BonusZoneHandler& Band(int b) { return *zone->Find("Band" + std::to_string(b))->GetComponent<BonusZoneHandler>(); }
  BonusZone& Segment(int b, int i) {
    return *zone->Find("Band" + std::to_string(b) + "/Seg" + std::to_string(i))->GetComponent<BonusZone>();
  }
  /// Drives the roller from the zone's start until `lit` segments have lit.
  void DriveUntilLit(int lit) {
    // Each pass drives a single frame, so the loop stops as soon as the count arrives; two
    // segments lit in one frame could overshoot it and fail the assertion. A second call carries
    // on from where the roller stands. The 2000 passes end the loop if nothing lights.
    for (int i = 0; i < 2000 && level->BonusAmount() < lit; ++i) Drive(kFrame, 4.0f);
    ASSERT_EQ(level->BonusAmount(), lit);
  }
  int PlayedEffects() const {
    int n = 0;
    for (int b = 0; b < 3; ++b)
      for (const char* side : {"FxL", "FxR"})
        n += zone->Find("Band" + std::to_string(b) + "/" + side)->GetComponent<ParticleEffect>()->PlayCount();
    return n;
  }
  SceneNode* zone = nullptr;
  BonusZoneVFX* vfx = nullptr;
  int finales = 0;
};

TEST_F(BonusZoneTest, FirstBandStartsTheFinaleOnceAndEachSegmentLightsAndCountsOnce) {
  DriveUntilLit(1);
  EXPECT_TRUE(level->InsideBonusZone());
  EXPECT_EQ(finales, 1);
  EXPECT_TRUE(Segment(0, 0).ZoneActivated());
  EXPECT_EQ(Segment(0, 0).Node().GetComponent<Renderer>()->GetColor(), Segment(0, 0).ActivatedZoneColor());
  EXPECT_NE(Segment(0, 1).Node().GetComponent<Renderer>()->GetColor(), Segment(0, 1).ActivatedZoneColor());
  DriveUntilLit(12);
  EXPECT_EQ(finales, 1) << "later bands do not start it again";
  // Back over lit segments and forward again: nothing more counts.
  Drive(1.0f, -4.0f);
  // One second at 4 m/s each way recrosses about 4 m, more than two segments, and ends where it
  // began, so no new segment is reached.
  Drive(1.0f, 4.0f);
  EXPECT_EQ(level->BonusAmount(), 12);
}

TEST_F(BonusZoneTest, BandChoiceCoversEveryCount) {
  struct Case {
    int lit, bands, band;
  };
  // 11 lit gives (11 - 1) / 10 = band 1; 35 would give 3 and is held to the last band, 2. Nothing
  // lit, or no bands, gives -1.
  const Case cases[] = {{0, 3, -1}, {1, 3, 0}, {10, 3, 0}, {11, 3, 1}, {20, 3, 1},
                        {21, 3, 2}, {35, 3, 2}, {99, 3, 2}, {5, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(BonusZoneVFX::BandFor(c.lit, c.bands), c.band) << c.lit << " lit of " << c.bands << " bands";
}

TEST_F(BonusZoneTest, WinPlaysTheReachedBandOnceAndALossNone) {
  DriveUntilLit(11);
  level->OnLvlEnd.Invoke(false);
  EXPECT_EQ(PlayedEffects(), 0) << "a loss, even inside the zone, plays nothing";
  // The win follows the loss on the same zone, so this also shows that a loss does not use up the
  // one play.
  level->OnLvlEnd.Invoke(true);
  EXPECT_EQ(vfx->PlayedBand(), 1);
  EXPECT_EQ(Band(1).EnableCount(), 1);
  EXPECT_EQ(PlayedEffects(), 2) << "both of the band's effects";
  level->OnLvlEnd.Invoke(true);  // the level may raise its end twice
  EXPECT_EQ(Band(1).EnableCount(), 1);
  EXPECT_EQ(PlayedEffects(), 2);
}

TEST_F(BonusZoneTest, WinWithNothingLitPlaysNoBand) {
  level->OnLvlEnd.Invoke(true);
  EXPECT_EQ(vfx->PlayedBand(), -1);
  EXPECT_EQ(PlayedEffects(), 0);
}
}  // namespace

namespace {
class PackagedBonusZoneTest : public FinaleFixture {};
// Sums the differences of the three channels and ignores alpha, so a threshold can be met by one
// large change or several small ones.
float Distance(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}
}  // namespace

TEST_F(PackagedBonusZoneTest, EachBandLightsInItsOwnColourAndCarriesItsMultiplier) {
  SceneNode& zone = Make("templates/bonus_zone_30.json", Vec3(0, 0, 3));
  Frame();
  auto segment = [&](int b, int i) -> BonusZone& {
    return *zone.Find("Band" + std::to_string(b) + "/Seg" + std::to_string(i))->GetComponent<BonusZone>();
  };
  std::vector<Color> unlit;
  // Read before the drive, because lighting a segment changes this colour.
  for (int b = 0; b < 3; ++b) unlit.push_back(segment(b, 0).Node().GetComponent<Renderer>()->GetColor());
  for (int i = 0; i < 2000 && level->BonusAmount() < 30; ++i) Drive(kFrame, 4.0f);
  ASSERT_EQ(level->BonusAmount(), 30);

  std::vector<Color> lit;
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE("band " + std::to_string(b));
    lit.push_back(segment(b, 0).Node().GetComponent<Renderer>()->GetColor());
    for (int i = 1; i < 10; ++i) EXPECT_EQ(segment(b, i).Node().GetComponent<Renderer>()->GetColor(), lit[b]);
    EXPECT_GT(Distance(lit[b], unlit[b]), 0.4f) << "a lit segment stands out from the waiting ones";
    // "x" and the band's figure (1, 2, 3: 2, 5 and 5 strokes) painted on the band.
    const SceneNode* label = zone.Find("Band" + std::to_string(b) + "/Label");
    ASSERT_NE(label, nullptr);
    const std::size_t strokes[] = {2 + 2, 2 + 5, 2 + 5};
    EXPECT_EQ(label->Children().size(), strokes[b]);
  }
  EXPECT_GT(Distance(lit[0], lit[1]), 0.3f);
  EXPECT_GT(Distance(lit[1], lit[2]), 0.3f);
  // Neighbouring bands that differ could still leave the first and last alike.
  EXPECT_GT(Distance(lit[0], lit[2]), 0.3f);
}
