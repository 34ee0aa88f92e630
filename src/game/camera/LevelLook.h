#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/data/TypeBuilder.h"

/// A level's own look: on its first frame it sets the main camera's background (the sky) to
/// `skyColor`, so every level scene carries its colours with it and the main scene stays shared.
class LevelLook : public Behaviour {
 public:
  void OnFirstFrame() override;

  /// Scene-data field "skyColor" (RGBA 0..1).
  static void Describe(TypeBuilder<LevelLook>& b) { b.Field("skyColor", &LevelLook::skyColor); }

 private:
  Color skyColor{0.55f, 0.78f, 0.95f, 1.0f};
};
