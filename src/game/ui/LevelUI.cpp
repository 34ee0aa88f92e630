#include "game/ui/LevelUI.h"

#include <climits>

#include "game/flow/GameC.h"
#include "game/ui/TextFormat.h"

namespace Vantor::UI {

void LevelUI::OnCreated() {
  if (GameC* game = GameC::Instance.Get()) game->OnInitComplite.Subscribe(this, &LevelUI::Init);
}

void LevelUI::Init() {
  if (GameC* game = GameC::Instance.Get()) game->OnLevelStart.Subscribe(this, &LevelUI::SetLevel);
}

void LevelUI::SetLevel(int levelNumber) {
  // The stored level saturates at the int range; its number + 1 must not overflow.
  const long long shown = static_cast<long long>(levelNumber) + 1;
  if (TextLabel* label = levelText.Get()) label->SetText(TextFormat::Apply(levelFormat, shown));
}

void LevelUI::Restart() {
  if (GameC* game = GameC::Instance.Get()) game->RestartLevel();
}

}  // namespace Vantor::UI
