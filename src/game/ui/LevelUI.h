#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/TextLabel.h"

namespace Vantor::UI {

/// The level label: shows the number of each level started, counted from 1, through
/// `levelFormat` ("Level {0}"). Its `Restart` is the overlay's restart button.
class LevelUI : public Behaviour {
 public:
  /// Replays the current level (the game controller's `RestartLevel`).
  void Restart();

  /// Scene-data fields "levelText", "levelFormat"; method "Restart".
  static void Describe(TypeBuilder<LevelUI>& b) {
    b.Field("levelText", &LevelUI::levelText)
        .Field("levelFormat", &LevelUI::levelFormat)
        .Method("Restart", &LevelUI::Restart);
  }

 protected:
  /// Listens to the game controller's `OnInitComplite` (it is created before the label).
  void OnCreated() override;

 private:
  void Init();
  void SetLevel(int levelNumber);

  Ref<TextLabel> levelText;
  std::string levelFormat = "Level {0}";
};

}  // namespace Vantor::UI
