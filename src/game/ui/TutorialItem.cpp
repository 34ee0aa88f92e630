/*
 * Plays and hides a hint by switching its node's active state.
 */
#include "game/ui/TutorialItem.h"

#include "core/SceneNode.h"

namespace Vantor::UI {

void TutorialItem::Play() { Node().SetActive(true); }

void TutorialItem::Hide() { Node().SetActive(false); }

}  // namespace Vantor::UI
