#pragma once
#include "game/persistence/StoredValue.h"

/// Progress of the run: the level number (from 0, one more per won level), the coin total and a
/// flag kept for the document's sake.
class GameData {
 public:
  StoredValue<int> Level{0};
  StoredValue<int> Coins{0};
  StoredValue<bool> TutorialShown;
};
