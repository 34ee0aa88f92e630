#pragma once
#include <functional>

#include "core/Ref.h"
#include "core/ui/ButtonView.h"

class LevelController;
class LevelsController;

/// Keeps a button from being pressed while a level loads and, when made `kAlsoDuringRun`, during
/// that level's run too: off from a loading start until the level has loaded, then on, and off
/// again once the run starts. Held by the component that owns the button, which attaches it on
/// its first frame or later and detaches it when destroyed.
class ButtonLock {
 public:
  enum Scope { kWhileLoading, kAlsoDuringRun };
  explicit ButtonLock(Scope scope) : scope_(scope) {}
  ButtonLock(const ButtonLock&) = delete;
  ButtonLock& operator=(const ButtonLock&) = delete;

  /// Drives `button` from the registered levels controller from now on; `onLoadingStart`, if
  /// given, is called at each loading start after the button is locked.
  void Attach(ButtonView* button, std::function<void()> onLoadingStart = {});
  /// Stops listening (safe to call when never attached).
  void Detach();
  /// Sets the button's state now (until the next loading event).
  void SetPressable(bool on);

 private:
  void OnLevelLoadingStart();
  void OnLevelLoaded();
  void OnRunStart();

  Scope scope_;
  std::function<void()> onLoadingStart_;
  Ref<ButtonView> button_;
  Ref<LevelsController> levels_;
  Ref<LevelController> level_;  // the level whose run start locks the button
};
