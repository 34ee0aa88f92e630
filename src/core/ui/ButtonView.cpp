/*
 * Keeps a pressed flag from pointer down and up events, which Tint reads through IsPressed, while
 * Click checks the button's state before it invokes the listeners.
 */
#include "core/ui/ButtonView.h"

#include "core/SceneNode.h"

void ButtonView::OnCreated() {
  if (!image) image = Node().GetComponent<ImageView>();
}

void ButtonView::Click() {
  if (!interactable || !Enabled() || !Node().ActiveInHierarchy()) return;
  OnClick.Invoke();
}

void ButtonView::OnPointerDown(const PointerEvent&) { pressed_ = true; }

void ButtonView::OnPointerUp(const PointerEvent&) { pressed_ = false; }

Color ButtonView::Tint() const {
  if (!interactable) return Color(0.6f, 0.6f, 0.6f, 0.5f);
  if (IsPressed()) return Color(0.75f, 0.75f, 0.75f, 1.0f);
  return Color(1.0f);
}
