/*
 * Counts level loads, level starts and context restores in C++ and copies them, with the world's
 * frame number and the stored level and coins, to window.rollrun. Each frame's call attaches to
 * new level controllers, adds the frame's timing and publishes. The pause, restore and quit calls
 * publish at once, since frames may have stopped by then. Without window.rollrun the script side
 * does nothing.
 */
#include "app/web/WebStatus.h"

#include <emscripten/emscripten.h>

#include "core/World.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelsController.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveLoadSystem.h"

namespace {

EM_JS(void, PublishState, (double frame, int loads, int starts, int storedLevel, int storedCoins, int paused, int quit,
                          int restores), {
  if (!window.rollrun) return;
  window.rollrun.state = { frame: frame, levelLoaded: loads > 0, loads: loads, starts: starts,
                           storedLevel: storedLevel, storedCoins: storedCoins, paused: !!paused, quit: !!quit,
                           restores: restores };
});

}  // namespace

void WebStatus::AfterFrame(double workMs) {
  Attach();
  ++frames_;
  if (frames_ == 1) {
    EM_ASM({ if (window.rollrun && window.rollrun.firstFrameMs === null) window.rollrun.firstFrameMs = performance.now(); });
  }
  // Bounded: about half an hour of frames at 60 per second.
  EM_ASM({
    var r = window.rollrun;
    if (!r) return;
    if (!r.frameMs) r.frameMs = [];
    if (r.frameMs.length < 100000) r.frameMs.push($0);
  }, workMs);
  Publish();
}

void WebStatus::SetPaused(bool paused) {
  paused_ = paused;
  Publish();
}

void WebStatus::ContextRestored() {
  ++restores_;
  Publish();
}

void WebStatus::Quit() {
  quit_ = true;
  Publish();
}

// Level objects come and go with their level: subscribe to each new one once.
void WebStatus::Attach() {
  // Ids are compared rather than addresses, since a new controller may be allocated where a freed
  // one was.
  if (LevelsController* levels = LevelsController::Instance.Get();
      levels && levels->InstanceId() != levelsControllerId_) {
    levelsControllerId_ = levels->InstanceId();
    levels->OnLevelLoaded.Subscribe([this] { ++loads_; });
  }
  if (LevelController* level = LevelController::Instance.Get(); level && level->InstanceId() != levelStateId_) {
    levelStateId_ = level->InstanceId();
    level->OnLvlStart.Subscribe([this] { ++starts_; });
  }
}

void WebStatus::Publish() {
  // SLS::Data is read only while a save system exists; without one the page sees -1 for both
  // values.
  const bool saves = static_cast<bool>(SaveLoadSystem::Instance);
  const int storedLevel = saves ? SLS::Data().Game.Level.Value() : -1;
  const int storedCoins = saves ? SLS::Data().Game.Coins.Value() : -1;
  // A double reaches JavaScript as a plain number and holds whole counts exactly up to 2^53.
  PublishState(static_cast<double>(world_.GetTime().FrameCount()), loads_, starts_, storedLevel, storedCoins,
               paused_ ? 1 : 0, quit_ ? 1 : 0, restores_);
}
