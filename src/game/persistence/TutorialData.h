#pragma once
#include <vector>

#include "game/persistence/StoredValue.h"

/// Numbers of the tutorials recorded as passed. The list is changed in place; the tutorials ask
/// for the save themselves.
class TutorialData {
 public:
  StoredValue<std::vector<int>> Passed;
};
