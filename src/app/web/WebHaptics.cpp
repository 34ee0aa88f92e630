#include "app/web/WebHaptics.h"

#include <emscripten/emscripten.h>

namespace {

EM_JS(int, CanVibrate, (), {
  return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
});

// Milliseconds on, off, on...: a tick for a pickup, a knock for a bin, a double pulse for a won
// level and one long buzz for a lost one (the desktop's rumble lengths).
EM_JS(void, Vibrate, (int type), {
  var patterns = [[20], [40], [60, 60, 90], [300]];
  var activation = navigator.userActivation;
  if (activation && !activation.hasBeenActive) return;
  navigator.vibrate(patterns[type] || [40]);
});

}  // namespace

WebHaptics::~WebHaptics() {
  if (installedInto_ != nullptr) installedInto_->SetDevice({});
}

bool WebHaptics::Install(Haptics& haptics) {
  if (CanVibrate() == 0) return false;
  installedInto_ = &haptics;
  haptics.SetDevice([](HapticType type) { Vibrate(static_cast<int>(type)); });
  return true;
}
