/*
 * Follows the game's level events and sums up each attempt: a start resets the counts, a load
 * tallies what the level offers, and an end writes one JSON line and checks the level limit.
 * Because the start handler clears the tallies, they reach the report only when the load event
 * comes after the start event.
 */
#include "app/LevelReport.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "core/World.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelsController.h"
#include "game/run/BonusZone.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveLoadSystem.h"
#include "game/run/RollerController.h"
#include "game/slicing/IngredientSlicer.h"

LevelReport::LevelReport(World& world, std::ostream& out, bool report,
                         std::optional<std::uint64_t> levels, std::function<void()> onLimit)
    : world_(world), out_(out), report_(report), levels_(levels), onLimit_(std::move(onLimit)) {}

bool LevelReport::Attach() {
  // Needs a live GameC. A missing LevelsController is tolerated: coins_placed and zone then stay
  // at the 0 set by each level start.
  GameC* game = GameC::Instance.Get();
  if (!game) return false;
  game->OnLevelStart.Subscribe([this](int level) { OnLevelStart(level); });
  game->OnLevelEnd.Subscribe([this](bool won) { OnLevelEnd(won); });
  if (LevelsController* levels = LevelsController::Instance.Get())
    levels->OnLevelLoaded.Subscribe([this] { OnLevelLoaded(); });
  return true;
}

void LevelReport::OnLevelStart(int) {
  startFrame_ = world_.GetTime().FrameCount();
  coinsPlaced_ = zone_ = 0;
}

void LevelReport::OnLevelLoaded() {
  // What the level offers, counted before the run takes any of it: the coins lying on the
  // track and the bonus zone's segments.
  const LevelController* level = LevelController::Instance.Get();
  if (!level) return;
  coinsPlaced_ = static_cast<int>(world_.FindAllWithTags({"Coin"})[0].size());
  std::vector<BonusZone*> segments;
  // Searches from every root of the level's scene, so segments outside the level's own node are
  // counted too.
  for (const auto& root : level->Node().GetScene().Roots()) root->GetComponentsInChildren<BonusZone>(segments, true);
  zone_ = static_cast<int>(segments.size());
}

void LevelReport::OnLevelEnd(bool won) {
  // Counted for lost levels as well as won ones, and also when report_ is off, since the limit
  // works without the report.
  ++levelEnds_;
  if (report_) {
    const LevelController* level = LevelController::Instance.Get();
    // The ordered variant prints the keys in the order they are assigned below.
    nlohmann::ordered_json line;
    line["level"] = SaveLoadSystem::Instance ? SLS::Data().Game.Level.Value() : 0;
    line["won"] = won;
    line["coins"] = level ? level->CoinsAmount() : 0;
    line["bonus"] = level ? level->BonusAmount() : 0;
    line["coins_placed"] = coinsPlaced_;
    line["zone"] = zone_;
    line["frames"] = world_.GetTime().FrameCount() - startFrame_;
    // Stays null without a level or when the roller is of another type; items is then 0.
    const auto* roller = level ? dynamic_cast<const RollerController*>(level->Roller()) : nullptr;
    line["items"] = roller ? roller->PickedUpCount() : 0;
    // The body on the roller carries the count of the cuts made to it in this attempt.
    const IngredientSlicer* slicer = IngredientSlicer::OfBody(roller);
    line["cuts"] = slicer ? slicer->CutsMade() : 0;
    out_ << line.dump() << '\n';
    out_.flush();
  }
  // Checked after the line is written so that the last level is still reported. With a limit of 2,
  // the second end calls onLimit_, and so does any later one.
  if (levels_ && levelEnds_ >= *levels_ && onLimit_) onLimit_();
}
