#include "game/ui/ShopButton.h"

#include "core/SceneNode.h"
#include "game/ui/ShopManager.h"

void ShopButton::OnCreated() {
  if (!button) button = Node().GetComponent<ButtonView>();
  // Nothing to dress before the first level has loaded.
  if (ButtonView* b = button.Get()) b->SetInteractable(false);
}

void ShopButton::OnFirstFrame() {
  lock_.Attach(button.Get(), [this] {
    if (ShopManager* panel = shop.Get()) panel->Hide();
  });
}

void ShopButton::OnDestroyed() { lock_.Detach(); }
