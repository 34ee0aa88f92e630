#pragma once
#include "game/persistence/GameData.h"
#include "game/persistence/SettingsData.h"
#include "game/persistence/TutorialData.h"

/// Root of the save-data tree. Owns its three groups, which own their cells; owned by the save
/// system. Groups and cells are never replaced (they are not copyable), so listeners stay valid.
class SaveLoadData {
 public:
  GameData Game;
  SettingsData Settings;
  // The member carries its type's name; elsewhere the type is `::TutorialData`.
  ::TutorialData TutorialData;
};
