#include "core/ui/ButtonView.h"

#include "core/SceneNode.h"

void ButtonView::OnCreated() {
  if (!image) image = Node().GetComponent<ImageView>();
}

void ButtonView::Click() {
  if (!interactable || !Enabled() || !Node().ActiveInHierarchy()) return;
  OnClick.Invoke();
}
