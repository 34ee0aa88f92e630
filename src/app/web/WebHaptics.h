#pragma once
#include "core/services/Haptics.h"

/// Forwards the haptics service's requests to `navigator.vibrate` where the browser has it (the
/// service itself drops them while vibration is switched off). Browsers refuse to vibrate before
/// the player touched the page; until then requests are skipped rather than refused with a
/// console warning. Must be destroyed before the `Haptics` it was installed into.
class WebHaptics {
 public:
  WebHaptics() = default;
  ~WebHaptics();
  WebHaptics(const WebHaptics&) = delete;
  WebHaptics& operator=(const WebHaptics&) = delete;

  /// Installs the sink into `haptics`; false (nothing installed) without `navigator.vibrate`.
  bool Install(Haptics& haptics);

 private:
  Haptics* installedInto_ = nullptr;
};
