#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/TextLabel.h"

class SceneNode;

/// A level panel shown at start: it shows the stored level number (from 0, as stored) and
/// hides itself `textShowTime` seconds after being shown.
class StartForm : public Behaviour {
 public:
  /// Scene-data fields "levelPanel", "levelText", "textShowTime".
  static void Describe(TypeBuilder<StartForm>& b) {
    b.Field("levelPanel", &StartForm::levelPanel)
        .Field("levelText", &StartForm::levelText)
        .Field("textShowTime", &StartForm::textShowTime);
  }

 protected:
  /// Activates the panel.
  void InitInternal();
  /// Shows the stored level number and deactivates the panel after `textShowTime` seconds.
  void ShowInternal();

 private:
  Ref<SceneNode> levelPanel;
  Ref<TextLabel> levelText;
  float textShowTime = 0;
};
