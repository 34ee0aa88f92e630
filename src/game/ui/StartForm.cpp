/*
 * Activates the level panel at initialisation, writes the stored level into its label when shown,
 * and then leaves a delayed routine to switch the panel off again.
 */
#include "game/ui/StartForm.h"

#include "core/SceneNode.h"
#include "game/persistence/SLS.h"
#include "game/ui/TextFormat.h"
#include "game/util/RoutineTemplate.h"

void StartForm::InitInternal() {
  if (SceneNode* panel = levelPanel.Get()) panel->SetActive(true);
}

void StartForm::ShowInternal() {
  if (TextLabel* t = levelText.Get()) t->SetText(TextFormat::Apply("{0}", SLS::Data().Game.Level.Value()));
  RoutineTemplate::WaitAndDoRoutine(*this, textShowTime, [this] {
    if (SceneNode* panel = levelPanel.Get()) panel->SetActive(false);
  });
}
