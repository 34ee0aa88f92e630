#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/SceneEvent.h"
#include "core/ui/ImageView.h"
#include "core/ui/PointerEvent.h"

/// A pressable UI element. The UI event system calls `Click` when a press is released over the
/// same button; code may call it too. Hit testing needs a raycast-target graphic on the button's
/// node or below it (normally its own image).
class ButtonView : public Behaviour, public IPointerHandler {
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

  /// True from a pointer press on the button until that press is released (or the button is
  /// deactivated), while the button is interactable.
  bool IsPressed() const { return pressed_ && interactable; }
  /// Colour the renderer multiplies the button's image by: white normally, darker while
  /// pressed, greyed and half transparent while not interactable.
  Color Tint() const;

  /// Takes the node's own ImageView when no image was given.
  void OnCreated() override;
  void OnDisable() override { pressed_ = false; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

  /// Scene-data fields: "interactable", "image", "onClick"; method "Click".
  static void Describe(TypeBuilder<ButtonView>& b);

 private:
  bool interactable = true;
  bool pressed_ = false;
};
