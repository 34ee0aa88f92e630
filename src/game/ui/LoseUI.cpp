/*
 * Ties the panel's fade to its button; Hide() requests the restart without waiting for the fade to
 * end.
 */
#include "game/ui/LoseUI.h"

#include "game/flow/GameC.h"

void LoseUI::Show() {
  FadeGroupUI::Show();
  if (ButtonView* b = button.Get()) b->SetInteractable(true);
}

void LoseUI::Hide() {
  FadeGroupUI::Hide();
  if (ButtonView* b = button.Get()) b->SetInteractable(false);
  if (GameC* game = GameC::Instance.Get()) game->RestartLevel();
}
