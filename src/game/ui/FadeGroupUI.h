#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/FadeGroup.h"

/// A full-screen panel that is shown and hidden by fading the group alpha of the FadeGroup on
/// its own node: showing activates the node and fades up; hiding fades down, then deactivates
/// the node (its contents keep receiving input until then). A show during a hide, or a hide
/// during a show, abandons the running fade and starts from the current alpha.
class FadeGroupUI : public Behaviour {
 public:
  /// Activates the node and fades the alpha to 1 over `fadeTime`.
  virtual void Show();
  /// Fades the alpha to 0 over `fadeTime`, then deactivates the node. Does nothing to a panel
  /// whose node is inactive (it cannot host the fade).
  virtual void Hide();

  /// Takes the FadeGroup of the panel's node.
  void OnCreated() override;

  /// Scene-data fields "fadeTime", "canvasGroup"; methods "Show", "Hide".
  static void Describe(TypeBuilder<FadeGroupUI>& b) {
    b.Field("fadeTime", &FadeGroupUI::fadeTime)
        .Field("canvasGroup", &FadeGroupUI::canvasGroup)
        .Method("Show", &FadeGroupUI::Show)
        .Method("Hide", &FadeGroupUI::Hide);
  }

 protected:
  float fadeTime = 0.2f;
  Ref<FadeGroup> canvasGroup;

 private:
  float CurrentAlpha() const;
  void SetAlpha(float a);
};
