#pragma once
#include <vector>

#include "core/Math.h"

class SceneNode;
class World;

/// The autoplay bot's finger: from `Start` it presses the middle of the screen (which starts the
/// run) and keeps the pointer down, dragging it sideways every frame so that the player heads
/// for the best lane ahead. It sees the level only as a player does, through the positions of
/// tagged nodes: "Player" (the player), "Item" and "Coin" and "Pickup" (worth collecting) and
/// "Blade" (kept clear of the player; the roller's ends may pass through one and be cut off);
/// the lanes run within the level's track bounds. It only feeds
/// primary-pointer reports to the world's input; when a drag would leave the screen it lifts
/// the finger and presses again in the middle, as a thumb does.
class BotSteering {
 public:
  /// Screen pixels of drag per metre of distance to the lane, per frame, and the largest drag
  /// of one frame.
  static constexpr float kPixelsPerMetre = 30.0f;
  static constexpr float kMaxDragPixels = 60.0f;
  /// How far ahead (metres along +Z) the bot looks.
  static constexpr float kLookAhead = 14.0f;

  explicit BotSteering(World& world);
  /// Presses on the next `Feed` and steers from then on.
  void Start();
  /// Lifts the finger on the next `Feed` and stops steering.
  void Stop();
  bool Active() const { return active_; }
  /// Feeds this frame's pointer report, if it has one (true then); call in the world's input
  /// phase, before the UI.
  bool Feed();
  /// World X of the lane chosen last.
  float TargetX() const { return targetX_; }

 private:
  /// Best lane for `player`, within ±bound.
  float ChooseLane(const SceneNode& player, float bound);
  Vec2 Centre() const;

  // What a look found ahead, weighed by nearness (kept between looks for their storage).
  struct Collectible {
    float x;
    float gain;  // worth times nearness
  };
  struct Hazard {
    float x;
    float alongside;  // metres to run before the player comes alongside it
    float weight;     // (negative) worth times nearness
  };
  std::vector<Collectible> collectibles_;
  std::vector<Hazard> hazards_;

  World& world_;
  bool active_ = false;
  bool pressed_ = false;
  bool release_ = false;  // lift the finger on the next report
  Vec2 pointer_{0.0f};
  float targetX_ = 0;
  int lookIn_ = 0;  // frames until the lane is chosen again
};
