#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>

class World;

/// Watches the level cycle of a run: with `report` set it writes one JSON line per level end
/// to `out` ({"level", "won", "coins", "bonus", "coins_placed", "zone", "frames", "items", "cuts"},
/// coins_placed being the coins on the level's track when it loaded, zone its bonus zone's segment
/// count, items what the roller picked up, cuts the cuts made to its body), and after `levels` level ends it calls `onLimit` (the run then quits). Attach after the main scene has loaded.
class LevelReport {
 public:
  LevelReport(World& world, std::ostream& out, bool report, std::optional<std::uint64_t> levels,
              std::function<void()> onLimit);
  /// Subscribes to the registered game controller; false when there is none.
  bool Attach();
  std::uint64_t LevelEnds() const { return levelEnds_; }

 private:
  void OnLevelStart(int level);
  void OnLevelLoaded();
  void OnLevelEnd(bool won);

  World& world_;
  std::ostream& out_;
  bool report_;
  std::optional<std::uint64_t> levels_;
  std::function<void()> onLimit_;
  std::uint64_t startFrame_ = 0;
  std::uint64_t levelEnds_ = 0;
  int coinsPlaced_ = 0;
  int zone_ = 0;
};
