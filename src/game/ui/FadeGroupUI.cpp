/*
 * Fades a panel by running an alpha routine on itself, always starting from the current alpha.
 */
#include "game/ui/FadeGroupUI.h"

#include "core/SceneNode.h"
#include "game/util/RoutineTemplate.h"

void FadeGroupUI::OnCreated() {
  if (!canvasGroup) canvasGroup = Node().GetComponent<FadeGroup>();
}

float FadeGroupUI::CurrentAlpha() const {
  const FadeGroup* g = canvasGroup.Get();
  return g ? g->Alpha() : 1.0f;
}

void FadeGroupUI::SetAlpha(float a) {
  if (FadeGroup* g = canvasGroup.Get()) g->SetAlpha(a);
}

void FadeGroupUI::Show() {
  // Comes first because an inactive node cannot host the fade.
  Node().SetActive(true);
  StopAllRoutines();
  RoutineTemplate::LerpRoutine(*this, fadeTime, CurrentAlpha(), 1.0f, [this](float a) { SetAlpha(a); });
}

void FadeGroupUI::Hide() {
  // Ends a running fade-in, which would otherwise write the alpha against this one.
  StopAllRoutines();
  RoutineTemplate::LerpRoutine(*this, fadeTime, CurrentAlpha(), 0.0f, [this](float a) { SetAlpha(a); },
                               [this] { Node().SetActive(false); });
}
