#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/ButtonView.h"
#include "core/ui/ImageView.h"
#include "game/ui/ButtonLock.h"

class GameC;
class LevelsController;
class LoseUI;
class SceneNode;
class SettingsUI;
class WinUI;
namespace Vantor::UI {
class LevelUI;
}

/// The hub of the screen overlay, alive for the whole run. It opens the win screen 1 s after a
/// won level and the lose screen at once after a lost one; while a level loads it covers the
/// screen with the black image (which then also takes the touches) and disables the restart
/// button, and once loaded it enables the button and fades the cover out over 0.2 s. A loading start also removes the coin
/// sprites still flying (tag "FloatingCoin") and cancels a win screen still waiting to open.
///
/// Created: registers as `Instance` when no live hub is registered. First frame: listens to
/// the game controller's `OnInitComplite`, on which it attaches to the level events.
/// Destroyed: detaches from every event.
class MenuUI : public Behaviour {
  static Ref<MenuUI> instance_;  // written only when a hub registers

 public:
  /// The registered hub (empty before one is created and once it is destroyed).
  static inline const Ref<MenuUI>& Instance = instance_;

  /// Attaches to `OnLevelEnd` of the game controller, then to `OnLevelLoadingStart` and
  /// `OnLevelLoaded` of the levels controller.
  void Init();
  /// Opens the win screen after 1 s (a timed call "ShowWinUI"), or the lose screen after
  /// `loseDelay` seconds ("ShowLoseUI"; at once when 0, the default). A level that starts
  /// loading cancels both.
  void OnLevelEnd(bool playerWon);

  /// The screens and the restart button it drives (null when not set).
  WinUI* GetWinUI() const;
  LoseUI* GetLoseUI() const;
  ButtonView* RestartButton() const { return restartButton.Get(); }

  /// Scene-data fields "settingsUI", "winUI", "loseUI", "levelUI", "coinsUI", "blackImage",
  /// "restartButton".
  static void Describe(TypeBuilder<MenuUI>& b);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void OnLevelLoadingStart();
  void OnLevelLoaded();
  void ShowWinUI();
  void ShowLoseUI();

  Ref<SettingsUI> settingsUI;
  Ref<WinUI> winUI;
  Ref<LoseUI> loseUI;
  Ref<Vantor::UI::LevelUI> levelUI;
  Ref<SceneNode> coinsUI;
  Ref<ImageView> blackImage;
  Ref<ButtonView> restartButton;
  float loseDelay = 0;

  Ref<GameC> gameSource_;          // controller the hub listens to
  Ref<LevelsController> levelsSource_;
  ButtonLock restartLock_{ButtonLock::kWhileLoading};
};
