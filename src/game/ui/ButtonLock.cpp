/*
 * Switches one button on and off from level events. Attach() subscribes to the levels controller,
 * and for kAlsoDuringRun each finished load also subscribes to the run start of a newly registered
 * level. Detach() undoes this through the stored references.
 */
#include "game/ui/ButtonLock.h"

#include "game/flow/LevelController.h"
#include "game/flow/LevelsController.h"

void ButtonLock::Attach(ButtonView* button, std::function<void()> onLoadingStart) {
  button_ = button;
  onLoadingStart_ = std::move(onLoadingStart);
  if (LevelsController* levels = LevelsController::Instance.Get()) {
    levels_ = levels;
    levels->OnLevelLoadingStart.Subscribe(this, &ButtonLock::OnLevelLoadingStart);
    levels->OnLevelLoaded.Subscribe(this, &ButtonLock::OnLevelLoaded);
  }
}

void ButtonLock::Detach() {
  // Uses the stored controller, not Instance, which may by now be null or another object.
  if (LevelsController* levels = levels_.Get()) {
    levels->OnLevelLoadingStart.Unsubscribe(this, &ButtonLock::OnLevelLoadingStart);
    levels->OnLevelLoaded.Unsubscribe(this, &ButtonLock::OnLevelLoaded);
  }
  if (LevelController* level = level_.Get()) level->OnLvlStart.Unsubscribe(this, &ButtonLock::OnRunStart);
  levels_ = nullptr;
  level_ = nullptr;
}

void ButtonLock::SetPressable(bool on) {
  if (ButtonView* b = button_.Get()) b->SetInteractable(on);
}

void ButtonLock::OnLevelLoadingStart() {
  SetPressable(false);
  // Calling an empty std::function would throw.
  if (onLoadingStart_) onLoadingStart_();
}

void ButtonLock::OnLevelLoaded() {
  SetPressable(true);
  if (scope_ != kAlsoDuringRun) return;
  // Every level brings its own level state; the run of this one locks the button.
  if (LevelController* level = LevelController::Instance.Get(); level && level != level_.Get()) {
    // Remembering the level keeps a repeated load event for it from subscribing twice.
    level_ = level;
    level->OnLvlStart.Subscribe(this, &ButtonLock::OnRunStart);
  }
}

void ButtonLock::OnRunStart() { SetPressable(false); }
