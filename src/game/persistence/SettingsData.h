/*
 * Groups two boolean cells for sound and vibration, both starting on.
 */
#pragma once
#include "game/persistence/StoredValue.h"

/// The player's settings.
class SettingsData {
 public:
  StoredValue<bool> SoundEnabled{true};
  StoredValue<bool> VibrationEnabled{true};
};
