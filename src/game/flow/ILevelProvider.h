#pragma once
#include "core/Event.h"

/// Where levels come from. Implemented by a behaviour on the levels controller's node; the
/// controller hands it level indices already wrapped into [0, LevelsCount()).
class ILevelProvider {
 public:
  virtual ~ILevelProvider() = default;

  /// Raised each time a requested load or reload has finished.
  Event<> OnLevelLoaded;

  /// How many levels the provider offers; 0 means any number is accepted unchanged.
  virtual int LevelsCount() const = 0;
  /// Replaces whatever level is present by level `number`, then raises `OnLevelLoaded` (within
  /// the call or frames later, depending on the provider).
  virtual void LoadLevel(int number) = 0;
  /// Loads the current level again, then raises `OnLevelLoaded`.
  virtual void Reload() = 0;

 protected:
  ILevelProvider() = default;
};
