#include "game/flow/LevelController.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/services/Services.h"
#include "game/flow/GameC.h"
#include "game/persistence/SLS.h"

// The roller is written separately; until its header is in the tree the level state builds
// without the roller link (the field stays empty and is not offered to scene data).
#if __has_include("game/run/RollerController.h")
#include "game/run/RollerController.h"
#define ROLLRUN_FLOW_HAS_ROLLER 1
#endif

namespace {
#ifdef ROLLRUN_FLOW_HAS_ROLLER
template <class R>
void SetRollerDropTime(R& r, float seconds) {
  if constexpr (requires { r.SetDropTime(seconds); })
    r.SetDropTime(seconds);
  else if constexpr (requires { r.DropTime = seconds; })
    r.DropTime = seconds;
  else
    static_assert(sizeof(R) == 0, "RollerController needs SetDropTime(float) for the level state");
}
#endif
}  // namespace

Ref<LevelController> LevelController::instance_;

void LevelController::Describe(TypeBuilder<LevelController>& b) {
  b.Field("unparentObjectsHolder", &LevelController::unparentObjectsHolder);
#ifdef ROLLRUN_FLOW_HAS_ROLLER
  b.Field("roller", &LevelController::roller);
#endif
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
#ifdef ROLLRUN_FLOW_HAS_ROLLER
  if (RollerController* r = roller.Get()) SetRollerDropTime(*r, dropItemsTime);
#endif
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
  coins.SetValue(coins.Value() - coinsAmount);
}

void LevelController::LevelEnd(bool playerWin) {
  OnLvlEnd.Invoke(playerWin);
  if (GameC* game = GameC::Instance.Get()) game->LevelEnd(playerWin);
  GetWorld().GetServices().GetHaptics().Play(playerWin ? HapticType::Success : HapticType::Failure);
}

void LevelController::LevelStart() { OnLvlStart.Invoke(); }
