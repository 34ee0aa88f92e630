// A small level played by the autoplay bot, headless, from the first touch to the won level end,
// with the real main scene (overlay, camera rig) and the packaged templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/App.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/render/ParticleEffect.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/LevelReport.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/persistence/SLS.h"
#include "game/run/BonusZone.h"
#include "game/run/BonusZoneHandler.h"
#include "game/run/BonusZoneVFX.h"
#include "game/run/CoinController.h"

namespace fs = std::filesystem;

namespace {
/// A data folder with the packaged main scene and templates and one test level (a file of
/// tests/data/finale) as the only level; removed again at the end of the test.
struct OneLevelData {
  explicit OneLevelData(const std::string& level) {
    fs::remove_all(dir);
    fs::create_directories(data / "scenes");
    fs::create_symlink(fs::path(ROLLRUN_DATA_DIR) / "templates", data / "templates");
    fs::create_symlink(fs::path(ROLLRUN_TEST_DATA_DIR) / "finale", data / "finale");
    fs::create_symlink(fs::path(ROLLRUN_DATA_DIR) / "scenes" / "main.json", data / "scenes" / "main.json");
    fs::create_symlink(fs::path(ROLLRUN_TEST_DATA_DIR) / "finale" / level, data / "scenes" / "level.json");
    std::ofstream(data / "scenes.json") << R"({"scenes": ["scenes/main.json", "scenes/level.json"]})";
  }
  ~OneLevelData() { fs::remove_all(dir); }
  const fs::path dir = fs::temp_directory_path() / ("rollrun-finale-bot-" + std::to_string(::getpid()));
  const fs::path data = dir / "data";
};
}  // namespace

/// The program's headless autoplay on one test level: the bot plays, the report writes to `out`.
class FinaleBotTest : public ::testing::Test {
 protected:
  void Play(const std::string& level) {
    files_.emplace(level);
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = files_->data.string();
    o.prefsPath = (files_->dir / "prefs.db").string();
    app_.emplace(o, err);
    ASSERT_EQ(app_->Start(), 0) << err.str();
    report_.emplace(app_->GetWorld(), out, true, std::nullopt, std::function<void()>{});
    bot_.emplace(app_->GetWorld());
    ASSERT_TRUE(report_->Attach());
    ASSERT_TRUE(bot_->Attach());
  }
  void TearDown() override {
    if (app_) app_->Shutdown();
    bot_.reset();
    report_.reset();
    app_.reset();
    files_.reset();
  }

  std::ostringstream out, err;
  std::optional<OneLevelData> files_;
  std::optional<App> app_;
  std::optional<LevelReport> report_;
  std::optional<AutoplayBot> bot_;
};

TEST_F(FinaleBotTest, BotWinsTheLevelAndEveryCountMatchesWhatHappened) {
  ASSERT_NO_FATAL_FAILURE(Play("e2e_level.json"));
  World& world = app_->GetWorld();
  const int coinsBefore = SLS::Data().Game.Coins.Value();
  int ends = 0;
  bool won = false;
  GameC::Instance->OnLevelEnd.Subscribe([&](bool w) {
    ++ends;
    won = w;
  });
  for (int i = 0; i < 60 * 40 && ends == 0; ++i) world.Step(HeadlessRunner::kFrameSeconds);
  ASSERT_EQ(ends, 1) << "the level ended once within 40 s";
  EXPECT_TRUE(won);
  // Let the last coin sprites land.
  for (int i = 0; i < 60; ++i) world.Step(HeadlessRunner::kFrameSeconds);

  LevelController& level = *LevelController::Instance;
  const nlohmann::json line = nlohmann::json::parse(out.str());
  EXPECT_EQ(line["won"], true);
  // Coins: every collected coin reached the counter and was stored once.
  int collected = 0;
  for (SceneNode* c : world.FindAllWithTag("Coin"))
    collected += c->GetComponent<CoinController>()->IsCollected() ? 1 : 0;
  EXPECT_GE(level.CoinsAmount(), 3) << "the bot steers into the coin lanes";
  EXPECT_EQ(SLS::Data().Game.Coins.Value() - coinsBefore, level.CoinsAmount());
  EXPECT_TRUE(world.FindAllWithTag("FloatingCoin").empty()) << "no sprite left in flight";
  EXPECT_EQ(collected, 0) << "collected coins are gone from the track";
  // Bonus: the amount is the number of lit segments, past the first band.
  SceneNode* zone = nullptr;
  for (SceneNode* n : world.FindAllWithTag("Untagged"))
    if (n->GetComponent<BonusZoneVFX>()) zone = n;
  ASSERT_NE(zone, nullptr);
  std::vector<BonusZone*> segments;
  zone->GetComponentsInChildren(segments);
  int lit = 0;
  for (BonusZone* s : segments) lit += s->ZoneActivated() ? 1 : 0;
  EXPECT_EQ(level.BonusAmount(), lit);
  EXPECT_GT(lit, 10) << "at least two bands reached";
  EXPECT_EQ(line["bonus"], lit);
  // What the level offered: every coin on its track (collected or not) and every segment.
  EXPECT_EQ(line["coins_placed"], static_cast<int>(world.FindAllWithTag("Coin").size()) + level.CoinsAmount());
  EXPECT_EQ(line["zone"], static_cast<int>(segments.size()));
  // The band effect that plays is the one the amount stands for, and only that one.
  const int band = BonusZoneVFX::BandFor(lit, 3);
  EXPECT_EQ(zone->GetComponent<BonusZoneVFX>()->PlayedBand(), band);
  std::vector<BonusZoneHandler*> bands;
  zone->GetComponentsInChildren(bands);
  ASSERT_EQ(bands.size(), 3u);
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(bands[b]->EnableCount(), b == band ? 1 : 0) << "band " << b;
    for (auto& fx : bands[b]->ZoneVFX()) EXPECT_EQ(fx->PlayCount(), b == band ? 1 : 0);
  }
}

TEST_F(FinaleBotTest, BotKeepsThePlayerClearOfBladesAndLetsTheRollerEndsBeCut) {
  // Blades beside the item lanes, one between a lane and the next: the bot must not cross in
  // front of it, and the roller's ends pass through the blades and are cut off.
  ASSERT_NO_FATAL_FAILURE(Play("blades_level.json"));
  World& world = app_->GetWorld();
  std::vector<bool> ends;
  GameC::Instance->OnLevelEnd.Subscribe([&](bool w) { ends.push_back(w); });
  // The closest the player's centre came to a blade's while alongside it (a touch is 0.36).
  float closest = 1e9f;
  for (int i = 0; i < 60 * 40 && ends.empty(); ++i) {
    world.Step(HeadlessRunner::kFrameSeconds);
    const SceneNode* player = world.FindWithTag("Player");
    if (!player) continue;
    for (const SceneNode* blade : world.FindAllWithTag("Blade"))
      if (std::fabs(blade->Position().z - player->Position().z) < 1.0f)
        closest = std::min(closest, std::fabs(blade->Position().x - player->Position().x));
  }
  ASSERT_EQ(ends.size(), 1u) << "the level ended within 40 s";
  EXPECT_TRUE(ends[0]) << "no blade touched the player";
  EXPECT_GT(closest, 0.5f);
  EXPECT_LT(closest, 1.25f) << "a blade passed within the roller's reach";
  const nlohmann::json line = nlohmann::json::parse(out.str());
  EXPECT_GE(line["cuts"].get<int>(), 1) << line;
  EXPECT_GT(line["bonus"].get<int>(), 0) << line;
}
