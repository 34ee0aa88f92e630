#include "game/ui/ShopButton.h"

#include "core/SceneNode.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelsController.h"
#include "game/ui/ShopManager.h"

void ShopButton::OnCreated() {
  if (!button) button = Node().GetComponent<ButtonView>();
  SetPressable(false);  // nothing to dress before the first level has loaded
}

void ShopButton::OnFirstFrame() {
  if (LevelsController* levels = LevelsController::Instance.Get()) {
    levels_ = levels;
    levels->OnLevelLoadingStart.Subscribe(this, &ShopButton::OnLevelLoadingStart);
    levels->OnLevelLoaded.Subscribe(this, &ShopButton::OnLevelLoaded);
  }
}

void ShopButton::OnDestroyed() {
  if (LevelsController* levels = levels_.Get()) {
    levels->OnLevelLoadingStart.Unsubscribe(this, &ShopButton::OnLevelLoadingStart);
    levels->OnLevelLoaded.Unsubscribe(this, &ShopButton::OnLevelLoaded);
  }
  if (LevelController* level = level_.Get()) level->OnLvlStart.Unsubscribe(this, &ShopButton::OnRunStart);
}

void ShopButton::SetPressable(bool on) {
  if (ButtonView* b = button.Get()) b->SetInteractable(on);
}

void ShopButton::OnLevelLoadingStart() {
  SetPressable(false);
  if (ShopManager* panel = shop.Get()) panel->Hide();
}

void ShopButton::OnLevelLoaded() {
  SetPressable(true);
  // Every level brings its own level state; the run of this one closes the button.
  if (LevelController* level = LevelController::Instance.Get(); level && level != level_.Get()) {
    level_ = level;
    level->OnLvlStart.Subscribe(this, &ShopButton::OnRunStart);
  }
}

void ShopButton::OnRunStart() { SetPressable(false); }
