#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/SceneEvent.h"
#include "core/ui/ImageView.h"

/// A pressable UI element. The UI event system calls `Click` when a press is released over the
/// same button; code may call it too. Hit testing needs a raycast-target graphic on the button's
/// node or below it (normally its own image).
class ButtonView : public Behaviour {
 public:
  /// Whether presses click (default true). A non-interactable button still takes the pointer
  /// (elements below it get nothing) but raises no click.
  bool Interactable() const { return interactable; }
  void SetInteractable(bool on) { interactable = on; }

  /// The button's own image; set in scene data, or else the ImageView on the button's node once
  /// the button is created. May be empty.
  Ref<ImageView> image;
  /// `image`, or nullptr.
  ImageView* Image() const { return image.Get(); }

  /// Click listeners: the calls wired in scene data ("onClick"), then code listeners in
  /// subscription order.
  SceneEvent<> OnClick;

  /// Raises `OnClick` when the button is interactable, enabled and its node active; otherwise
  /// does nothing.
  void Click();

  /// Takes the node's own ImageView when no image was given.
  void OnCreated() override;

  /// Scene-data fields: "interactable", "image", "onClick"; method "Click".
  static void Describe(TypeBuilder<ButtonView>& b);

 private:
  bool interactable = true;
};
