#pragma once
#include "game/persistence/SaveLoadData.h"

/// Static access to the registered save system's tree and its immediate save. Holds no state.
class SLS {
 public:
  /// The tree of the registered save system. Calling it while no save system is registered is a
  /// programming error (asserted).
  static SaveLoadData& Data();
  /// Immediate write of the registered system's tree (`SaveLoadSystem::SaveData`). Without a
  /// registered system it does nothing (a programming error).
  static void Save();
};
