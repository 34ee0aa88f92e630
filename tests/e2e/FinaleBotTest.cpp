// A small level played by the autoplay bot, headless, from the first touch to the won level end,
// with the real main scene (overlay, camera rig) and the packaged templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/App.h"
#include "app/AutoplayBot.h"
#include "app/HeadlessRunner.h"
#include "app/LevelReport.h"
#include "app/Options.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/render/ParticleEffect.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/persistence/SLS.h"
#include "game/run/BonusZone.h"
#include "game/run/BonusZoneHandler.h"
#include "game/run/BonusZoneVFX.h"
#include "game/run/CoinController.h"

namespace fs = std::filesystem;

TEST(FinaleBotTest, BotWinsTheLevelAndEveryCountMatchesWhatHappened) {
  const fs::path dir = fs::temp_directory_path() / ("rollrun-finale-bot-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data" / "scenes");
  const fs::path data = dir / "data";
  fs::create_symlink(fs::path(ROLLRUN_DATA_DIR) / "templates", data / "templates");
  fs::create_symlink(fs::path(ROLLRUN_TEST_DATA_DIR) / "finale", data / "finale");
  fs::create_symlink(fs::path(ROLLRUN_DATA_DIR) / "scenes" / "main.json", data / "scenes" / "main.json");
  fs::create_symlink(fs::path(ROLLRUN_TEST_DATA_DIR) / "finale" / "e2e_level.json", data / "scenes" / "level.json");
  std::ofstream(data / "scenes.json") << R"({"scenes": ["scenes/main.json", "scenes/level.json"]})";

  Options o;
  o.headless = true;
  o.autoplay = true;
  o.dataDir = data.string();
  o.prefsPath = (dir / "prefs.db").string();
  std::ostringstream out, err;
  App app(o, err);
  ASSERT_EQ(app.Start(), 0) << err.str();
  World& world = app.GetWorld();
  LevelReport report(world, out, true, std::nullopt, {});
  AutoplayBot bot(world);
  ASSERT_TRUE(report.Attach());
  ASSERT_TRUE(bot.Attach());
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
  app.Shutdown();
  fs::remove_all(dir);
}
