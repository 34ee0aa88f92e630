#pragma once
#include "core/Behaviour.h"
#include "game/flow/ILevelProvider.h"

template <class T>
class TypeBuilder;

/// Level provider for a level whose content is already in the scene: loading only reports
/// completion, at once. Any level number is accepted unchanged.
class CustomLevelsProvider : public Behaviour, public ILevelProvider {
 public:
  /// Always 0: the levels controller passes the stored number on unchanged.
  int LevelsCount() const override { return 0; }
  /// Ignores `number` and raises `OnLevelLoaded` within the call.
  void LoadLevel(int number) override;
  /// Raises `OnLevelLoaded` within the call.
  void Reload() override;

  /// Scene data: no fields.
  static void Describe(TypeBuilder<CustomLevelsProvider>& b);
};
