/*
 * Computes the win reward from the level state, reveals it line by line in a timed routine and
 * finally hands over to the next level. The field collectedCoins has two roles: Show sets it to
 * the level's coins and the routine prints it, then the tween raises or lowers that same field
 * until it equals totalCoins.
 */
#include "game/ui/WinUI.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "core/tween/TweenService.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelController.h"
#include "game/ui/TextFormat.h"

namespace {
void SetActive(const Ref<SceneNode>& node, bool on) {
  if (SceneNode* n = node.Get()) n->SetActive(on);
}
void SetText(const Ref<TextLabel>& label, std::string text) {
  if (TextLabel* l = label.Get()) l->SetText(std::move(text));
}
}  // namespace

int WinUI::MultiplierFor(int bonusAmount) {
  // Dividing as float keeps the fraction for the rounding: 11 gives 1.1 and so 2, where an integer
  // division would give 1.
  return static_cast<int>(std::ceil(static_cast<float>(bonusAmount) / 10.0f));
}

void WinUI::Show() {
  FadeGroupUI::Show();
  const LevelController* level = LevelController::Instance.Get();
  collectedCoins = level ? level->CoinsAmount() : 0;
  bonusMultiplier = MultiplierFor(level ? level->BonusAmount() : 0);
  // Saturated rather than wrapped: a huge reward must not show as a negative number.
  const std::int64_t product = static_cast<std::int64_t>(collectedCoins) * bonusMultiplier;
  // The product is formed in 64 bits before it is clamped: 2,000,000 coins times 2,000 is
  // 4,000,000,000, which becomes 2,147,483,647.
  totalCoins = static_cast<int>(product > INT_MAX ? INT_MAX : product < INT_MIN ? INT_MIN : product);
  StartRoutine(ShowingUIRoutine());
}

Routine WinUI::ShowingUIRoutine() {
  co_await Seconds{0.5f};
  SetActive(reward, true);
  // Must be printed before the tween starts, since the tween overwrites collectedCoins; this line
  // then keeps the base amount while the total counts.
  SetText(collectedCoinsTxt, TextFormat::Apply("{0}", collectedCoins));
  co_await Seconds{0.5f};
  SetText(bonusMultiplierTxt, "x" + TextFormat::Apply("{0}", bonusMultiplier));
  SetActive(bonus, true);
  co_await Seconds{0.5f};
  SetActive(total, true);
  // Not tied to the screen: hiding it neither stops nor completes the count (only destroying
  // the screen does, so the tween never writes into a freed object).
  GetWorld()
      .Tweens()
      .To([this] { return collectedCoins; }, [this](int v) { collectedCoins = v; }, totalCoins,
          counterTime)
      ->SetTarget(Ref<Object>(this))
      .OnUpdate([this] { UpdateTotalCoinsUI(); })
      .OnComplete([this] { UpdateTotalCoinsUI(); });
  // The count is not awaited: with the default counterTime of 1.5 s the button appears while it is
  // still running, and becomes pressable after it has ended.
  co_await Seconds{0.5f};
  if (ButtonView* b = button.Get()) b->Node().SetActive(true);
  co_await Seconds{2.0f};
  if (ButtonView* b = button.Get()) b->SetInteractable(true);
}

// Runs on each tween update and again on completion, so the haptic tick and the sound cue repeat
// along with the changing number.
void WinUI::UpdateTotalCoinsUI() {
  SetText(coinsCounterTxt, TextFormat::Apply("{0}", collectedCoins));
  GetWorld().GetServices().GetHaptics().Play(HapticType::Light);
  GetWorld().GetServices().OnSoundCue.Invoke("pickup");
}

void WinUI::Hide() {
  FadeGroupUI::Hide();
  // The button and the lines go back to their hidden state so that the next Show can reveal them
  // in turn again.
  if (ButtonView* b = button.Get()) {
    b->SetInteractable(false);
    b->Node().SetActive(false);
  }
  SetActive(reward, false);
  SetActive(bonus, false);
  SetActive(total, false);
  if (GameC* game = GameC::Instance.Get()) game->NextLevel();
}
