/*
 * Mirrors the stored coin total in a label. Once the game signals that it is initialised, Init()
 * subscribes to the total and pushes the current value through the same path as later changes.
 */
#include "game/ui/CoinsForm.h"

#include "core/SceneNode.h"
#include "game/flow/GameC.h"
#include "game/persistence/SLS.h"
#include "game/ui/TextFormat.h"

void CoinsForm::OnFirstFrame() {
  if (GameC* game = GameC::Instance.Get()) game->OnInitComplite.Subscribe(this, &CoinsForm::Init);
}

void CoinsForm::Init() {
  auto& coins = SLS::Data().Game.Coins;
  coins.OnValueChanged.Subscribe(this, &CoinsForm::SetConsCount);
  SetConsCount(coins.Value());
}

void CoinsForm::SetConsCount(int count) {
  if (TextLabel* label = coinsCount.Get()) label->SetText(TextFormat::Apply("{0}", count));
  StartRoutine(ScalingUIRoutine());
}

Routine CoinsForm::ScalingUIRoutine() {
  if (RectNode* r = coinsUI.Get()) r->Node().SetLocalScale(Vec3(scaleAmount, scaleAmount, 0.0f));
  co_await Seconds{scaleTime};
  // Both scales are absolute, so overlapping pulses cannot add up.
  if (RectNode* r = coinsUI.Get()) r->Node().SetLocalScale(Vec3(1.0f));
}
