/*
 * Answers fade and input questions for a node by walking from it up to the root on every call, so
 * a changed, disabled or deactivated group takes effect at the next query.
 */
#include "core/ui/FadeGroup.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"

float FadeGroup::Alpha() const {
  // std::clamp would hand NaN back unchanged, because neither bound compares true against it.
  if (std::isnan(alpha)) return 0.0f;
  return std::clamp(alpha, 0.0f, 1.0f);
}

void FadeGroup::SetAlpha(float a) { alpha = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f); }

bool FadeGroup::Counts() const { return Enabled() && Node().ActiveInHierarchy(); }

float FadeGroup::AlphaAt(const SceneNode& node) {
  // Starts at the neutral factor; counting groups of 0.5 and 0.4 give 0.2.
  float a = 1.0f;
  for (const SceneNode* n = &node; n; n = n->Parent())
    for (FadeGroup* g : n->GetComponents<FadeGroup>())
      if (g->Counts()) a *= g->Alpha();
  return a;
}

bool FadeGroup::InteractableAt(const SceneNode& node) {
  for (const SceneNode* n = &node; n; n = n->Parent())
    for (FadeGroup* g : n->GetComponents<FadeGroup>())
      if (g->Counts() && !g->interactable) return false;
  return true;
}

bool FadeGroup::BlocksRaycastsAt(const SceneNode& node) {
  for (const SceneNode* n = &node; n; n = n->Parent())
    for (FadeGroup* g : n->GetComponents<FadeGroup>())
      if (g->Counts() && !g->blocksRaycasts) return false;
  return true;
}
