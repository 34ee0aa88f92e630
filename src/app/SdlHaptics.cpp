/*
 * Ties an SDL rumble device to the haptics service: Install opens the device and registers a sink
 * that calls back into this object, and Close undoes whatever part of that was reached. The
 * destructor and a failed Install rely on the same Close.
 */
#include "app/SdlHaptics.h"

#include <SDL.h>

#include "app/KeepDriverLibrariesLoaded.h"

SdlHaptics::~SdlHaptics() { Close(); }

SdlHaptics::Pattern SdlHaptics::PatternFor(HapticType type) {
  switch (type) {
    case HapticType::Light: return {0.25f, 20};
    case HapticType::Medium: return {0.5f, 40};
    case HapticType::Success: return {0.8f, 150};
    case HapticType::Failure: return {1.0f, 300};
  }
  return {0.5f, 40};
}

bool SdlHaptics::Install(Haptics& haptics) {
  // A repeated Install first drops the old sink and device, so neither is leaked.
  Close();
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
  subsystemStarted_ = true;
  KeepDriverLibrariesLoaded();
  for (int i = 0; i < SDL_NumHaptics() && device_ == nullptr; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h == nullptr) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      device_ = h;
    } else {
      SDL_HapticClose(h);
    }
  }
  if (device_ == nullptr) {
    Close();
    return false;
  }
  installedInto_ = &haptics;
  haptics.SetDevice([this](HapticType type) {
    Pattern p = PatternFor(type);
    SDL_HapticRumblePlay(device_, p.strength, p.milliseconds);
  });
  return true;
}

void SdlHaptics::Close() {
  // The sink goes first, since it uses `device_`; the device is closed before its subsystem ends.
  if (installedInto_ != nullptr) {
    installedInto_->SetDevice({});
    installedInto_ = nullptr;
  }
  if (device_ != nullptr) {
    SDL_HapticClose(device_);
    device_ = nullptr;
  }
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    subsystemStarted_ = false;
  }
}
