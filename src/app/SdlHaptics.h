#pragma once
#include "core/services/Haptics.h"

struct _SDL_Haptic;

/// Forwards the haptics service's requests to SDL rumble on the first haptic device, when
/// there is one. Must be destroyed before the `Haptics` it was installed into (it removes its
/// sink then). Window mode only: it initialises SDL's haptic subsystem.
class SdlHaptics {
 public:
  SdlHaptics() = default;
  ~SdlHaptics();
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  /// Opens the first rumble-capable device and installs the sink into `haptics`. Returns false
  /// (and installs nothing; requests are still recorded by the service) when there is none.
  bool Install(Haptics& haptics);
  /// True while a device is open.
  bool HasDevice() const { return device_ != nullptr; }

  /// Rumble strength (0..1) and length (ms) used for one kind of request.
  struct Pattern {
    float strength;
    unsigned milliseconds;
  };
  static Pattern PatternFor(HapticType type);

 private:
  void Close();
  _SDL_Haptic* device_ = nullptr;
  Haptics* installedInto_ = nullptr;
  bool subsystemStarted_ = false;
};
