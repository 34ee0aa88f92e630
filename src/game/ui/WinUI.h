#pragma once
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/ui/ButtonView.h"
#include "core/ui/TextLabel.h"
#include "game/ui/FadeGroupUI.h"

class SceneNode;

/// The win screen: reveals the level's coins, the bonus multiplier (the bonus amount divided by
/// 10, rounded up) and a total counting up to coins × multiplier, then enables its button,
/// which (wired to `Hide` in scene data) closes the screen and starts the next level. With the
/// default times the lines appear 0.5, 1.0 and 1.5 s after `Show`, the button at 2.0 s, and it
/// can be pressed from 4.0 s. Changes no stored value.
class WinUI : public FadeGroupUI {
 public:
  /// Fades in, computes the reward from the registered level state and starts the reveal.
  void Show() override;
  /// Fades out, hides the lines and the button at once, and starts the next level.
  void Hide() override;

  /// The values of the last `Show`: the coins shown on the total line (the count-up's current
  /// value), the multiplier and the total.
  int CollectedCoins() const { return collectedCoins; }
  int BonusMultiplier() const { return bonusMultiplier; }
  int TotalCoins() const { return totalCoins; }

  /// The multiplier of a bonus amount: amount / 10 rounded up (0 → 0, 1..10 → 1, 11 → 2).
  static int MultiplierFor(int bonusAmount);
  /// The continue button (may be null).
  ButtonView* Button() const { return button.Get(); }

  /// Scene-data fields "counterTime", "collectedCoinsTxt", "bonusMultiplierTxt",
  /// "coinsCounterTxt", "button", "reward", "bonus", "total" plus the panel's.
  static void Describe(TypeBuilder<WinUI>& b) {
    b.Inherit<FadeGroupUI>()
        .Field("counterTime", &WinUI::counterTime)
        .Field("collectedCoinsTxt", &WinUI::collectedCoinsTxt)
        .Field("bonusMultiplierTxt", &WinUI::bonusMultiplierTxt)
        .Field("coinsCounterTxt", &WinUI::coinsCounterTxt)
        .Field("button", &WinUI::button)
        .Field("reward", &WinUI::reward)
        .Field("bonus", &WinUI::bonus)
        .Field("total", &WinUI::total);
  }

 private:
  Routine ShowingUIRoutine();
  void UpdateTotalCoinsUI();

  float counterTime = 1.5f;
  Ref<TextLabel> collectedCoinsTxt;
  Ref<TextLabel> bonusMultiplierTxt;
  Ref<TextLabel> coinsCounterTxt;
  Ref<ButtonView> button;
  Ref<SceneNode> reward;
  Ref<SceneNode> bonus;
  Ref<SceneNode> total;
  int collectedCoins = 0;
  int bonusMultiplier = 0;
  int totalCoins = 0;
};
