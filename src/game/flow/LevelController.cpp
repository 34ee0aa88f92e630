#include "game/flow/LevelController.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/Math.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/services/Services.h"
#include "game/flow/GameC.h"
#include "game/persistence/SLS.h"

Ref<LevelController> LevelController::instance_;

void LevelController::Describe(TypeBuilder<LevelController>& b) {
  b.Field("unparentObjectsHolder", &LevelController::unparentObjectsHolder);
  b.Field("roller", &LevelController::roller);
  b.Field("trackBoundsX", &LevelController::trackBoundsX);
  b.Field("trackBoundsZ", &LevelController::trackBoundsZ);
  b.Field("dropItemsTime", &LevelController::dropItemsTime);
  b.Method("LevelStart", &LevelController::LevelStart);
  b.Method("EnterBonusZone", &LevelController::EnterBonusZone);
}

void LevelController::OnCreated() {
  // The previous level's state is only marked for destruction while the next level's content
  // is created beside it (template levels are swapped within one frame): it must not keep the
  // newcomer out, or the game would be left without a level state at the end of the frame.
  if (!instance_.IsLive()) instance_ = this;
}

void LevelController::OnFirstFrame() {
  if (GameC* game = GameC::Instance.Get()) {
    game->OnInitComplite.Subscribe(this, &LevelController::Init);
    initSource_ = game;
  }
  HandDropTimeToRoller();
}

void LevelController::OnDestroyed() {
  if (GameC* game = initSource_.Get()) game->OnInitComplite.Unsubscribe(this, &LevelController::Init);
  if (GameC* game = forwardSource_.Get())
    game->OnLevelEnd.Unsubscribe(this, &LevelController::ForwardLevelEnd);
  initSource_.Reset();
  forwardSource_.Reset();
}

void LevelController::HandDropTimeToRoller() {
  if (LevelRoller* r = roller.Get()) r->SetDropTime(dropItemsTime);
}

void LevelController::SetBonusAmount(int value) {
  OnBonusChange.Invoke();
  bonusAmount = value;
}

void LevelController::SetInsideBonusZone(bool value) {
  insideBonusZone = value;
  OnBonusZone.Invoke();
}

void LevelController::Init() {
  if (forwardSource_) return;  // one forwarding, however often Init is called
  if (GameC* game = GameC::Instance.Get()) {
    game->OnLevelEnd.Subscribe(this, &LevelController::ForwardLevelEnd);
    forwardSource_ = game;
  }
}

void LevelController::ForwardLevelEnd(bool playerWin) { OnLvlEnd.Invoke(playerWin); }

void LevelController::EnterBonusZone() { OnBonusZone.Invoke(); }

void LevelController::ResetCoinsAfterRestart() {
  auto& coins = SLS::Data().Game.Coins;
  coins.SetValue(math::SaturatingAdd(coins.Value(), -std::max(coinsAmount, -INT_MAX)));
  coinsAmount = 0;  // taken back once: a later restart must not take them again
}

void LevelController::BeginAttempt() {
  coinsAmount = 0;
  bonusAmount = 0;
  insideBonusZone = false;
}

void LevelController::LoadBegun() { attemptLeft_ = true; }

void LevelController::LoadFinished() { attemptLeft_ = false; }

void LevelController::LevelEnd(bool playerWin) {
  // A restart pressed in the frame of a win (or loss) leaves the old level's roller and blades
  // alive until their content is replaced: their end belongs to the attempt that was left and
  // must neither open a screen over the reloaded level nor be recorded.
  if (attemptLeft_) {
    GetWorld().GetServices().Log().Info(
        std::string("LevelController: level end (") + (playerWin ? "won" : "lost") +
            ") of an attempt left by a level load is ignored",
        this);
    return;
  }
  OnLvlEnd.Invoke(playerWin);
  if (GameC* game = GameC::Instance.Get()) game->LevelEnd(playerWin);
  GetWorld().GetServices().GetHaptics().Play(playerWin ? HapticType::Success : HapticType::Failure);
  GetWorld().GetServices().OnSoundCue.Invoke(playerWin ? "win" : "lose");
}

void LevelController::LevelStart() { OnLvlStart.Invoke(); }
