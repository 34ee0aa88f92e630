/*
 * Turns level events into screens: a level end opens the win or lose screen, and a level load
 * raises the black cover and then fades it. Subscription runs in two steps, because the first
 * frame only listens for the game controller's init event and Init attaches to the rest when that
 * fires. Delayed screens are named timed calls, so a loading start can cancel them by name.
 */
#include "game/ui/MenuUI.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelsController.h"
#include "game/ui/LevelUI.h"
#include "game/ui/LoseUI.h"
#include "game/ui/SettingsUI.h"
#include "game/ui/WinUI.h"
#include "game/util/Extensions.h"
#include "game/util/RoutineTemplate.h"

Ref<MenuUI> MenuUI::instance_;

void MenuUI::Describe(TypeBuilder<MenuUI>& b) {
  b.Field("settingsUI", &MenuUI::settingsUI)
      .Field("winUI", &MenuUI::winUI)
      .Field("loseUI", &MenuUI::loseUI)
      .Field("levelUI", &MenuUI::levelUI)
      .Field("coinsUI", &MenuUI::coinsUI)
      .Field("blackImage", &MenuUI::blackImage)
      .Field("restartButton", &MenuUI::restartButton)
      .Field("loseDelay", &MenuUI::loseDelay);
}

void MenuUI::OnCreated() {
  // The first live hub keeps the registration; a later one can take it only once that hub is no
  // longer live.
  if (instance_.IsLive()) return;
  instance_ = this;
}

void MenuUI::OnFirstFrame() {
  if (GameC* game = GameC::Instance.Get()) {
    // Kept so that OnDestroyed unsubscribes from the very object subscribed to here, whatever
    // Instance holds by then.
    gameSource_ = game;
    game->OnInitComplite.Subscribe(this, &MenuUI::Init);
  }
}

void MenuUI::Init() {
  if (GameC* game = GameC::Instance.Get()) {
    gameSource_ = game;
    game->OnLevelEnd.Subscribe(this, &MenuUI::OnLevelEnd);
  }
  if (LevelsController* levels = LevelsController::Instance.Get()) {
    levelsSource_ = levels;
    levels->OnLevelLoadingStart.Subscribe(this, &MenuUI::OnLevelLoadingStart);
    levels->OnLevelLoaded.Subscribe(this, &MenuUI::OnLevelLoaded);
  }
  restartLock_.Attach(restartButton.Get());
}

void MenuUI::OnDestroyed() {
  if (GameC* game = gameSource_.Get()) {
    game->OnInitComplite.Unsubscribe(this, &MenuUI::Init);
    game->OnLevelEnd.Unsubscribe(this, &MenuUI::OnLevelEnd);
  }
  // Empty when Init never ran or the controller is already gone, and then there is nothing to
  // detach from.
  if (LevelsController* levels = levelsSource_.Get()) {
    levels->OnLevelLoadingStart.Unsubscribe(this, &MenuUI::OnLevelLoadingStart);
    levels->OnLevelLoaded.Unsubscribe(this, &MenuUI::OnLevelLoaded);
  }
  restartLock_.Detach();
}

void MenuUI::OnLevelEnd(bool playerWon) {
  if (playerWon) {
    // The name is the key OnLevelLoadingStart cancels by, so both places must spell it alike.
    Invoke("ShowWinUI", 1.0f, [this] { ShowWinUI(); });
  } else if (loseDelay > 0) {
    // The player first sees the hit and the fall; the screen follows.
    Invoke("ShowLoseUI", loseDelay, [this] { ShowLoseUI(); });
  } else {
    ShowLoseUI();
  }
}

void MenuUI::ShowLoseUI() {
  if (LoseUI* lose = loseUI.Get()) lose->Show();
}

WinUI* MenuUI::GetWinUI() const { return winUI.Get(); }
LoseUI* MenuUI::GetLoseUI() const { return loseUI.Get(); }

void MenuUI::ShowWinUI() {
  if (WinUI* win = winUI.Get()) win->Show();
}

void MenuUI::OnLevelLoadingStart() {
  // A restart pressed in the second between a win and its screen replays the level; the
  // win screen must not open over it.
  CancelInvoke("ShowWinUI");
  CancelInvoke("ShowLoseUI");
  if (ImageView* cover = blackImage.Get()) {
    cover->SetColor(Extensions::WithAlpha(cover->GetColor(), 1.0f));
    // While opaque the cover also takes the touches meant for the level behind it.
    cover->SetRaycastTarget(true);
  }
  for (SceneNode* coin : GetWorld().FindAllWithTag("FloatingCoin")) GetWorld().Destroy(*coin);
}

void MenuUI::OnLevelLoaded() {
  if (ImageView* cover = blackImage.Get()) {
    // Touches reach the level as soon as it is loaded, without waiting for the 0.2 s fade to end.
    cover->SetRaycastTarget(false);
    RoutineTemplate::ChangeAlpha(*cover, 0.2f, *cover, 0.0f);
  }
}
