#pragma once
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/autoplay/BotSteering.h"
#include "core/PhaseHook.h"
#include "core/Math.h"

class ButtonView;
class World;

/// Plays the game by itself as a finger would: it only feeds primary-pointer reports to the
/// world's input. Once a level has loaded its finger (`BotSteering`) presses the input surface,
/// which starts the run, and drags sideways to steer until the level ends; when
/// the win or the lose screen offers its button it taps the button (next level, or the same
/// level again). It looks at the overlay as a player sees it: a button is tapped only when it
/// is shown, pressable and the topmost element under its centre. Attach after the main scene
/// has loaded. It never opens the shop, unless given looks to pick (tests): then, before its
/// first run, it presses the shop button, each look in turn and the close button, all through
/// the pointer.
class AutoplayBot {
 public:
  explicit AutoplayBot(World& world);
  /// Looks to press in the shop before the first run: a row ("Roller", "Character", "Trail")
  /// and an index in it.
  void SetShopPicks(std::vector<std::pair<std::string, int>> picks);
  /// Subscribes to the registered controllers and hooks into the input phase; false when the
  /// main scene has no game controller.
  bool Attach();

 private:
  void OnInputPhase();
  /// Presses at `canvasPoint` now and releases on the next frame.
  void Tap(Vec2 canvasPoint);
  /// Centre of the win or lose screen's button when a finger could press it now.
  std::optional<Vec2> PressableScreenButton() const;
  /// True when a press at `canvasPoint` would reach the input surface.
  bool ReachesInputSurface(Vec2 canvasPoint) const;
  bool Pressable(const ButtonView* button, Vec2& centre) const;
  /// One shop step through the pointer; true when it tapped something (or waits for the panel).
  bool ShopStep();

  World& world_;
  BotSteering steering_;
  bool startPending_ = false;            // a level has loaded and its run is not started yet
  std::optional<Vec2> releaseAt_;        // screen point of the press to release next frame
  std::deque<std::pair<std::string, int>> shopPicks_;  // looks still to press in the shop
  bool shopVisited_ = false;             // the shop was opened for the picks (then closed)
  PhaseHook inputHook_;
};
