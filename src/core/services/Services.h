#pragma once
#include <memory>
#include <string_view>

#include "core/Event.h"
#include "core/services/DebugLog.h"
#include "core/services/Haptics.h"
#include "core/services/PrefStore.h"
#include "core/services/ScreenLog.h"

/// The platform services of one world: preference store, haptics, debug log, on-screen log
/// window and the application lifecycle events. Owned by `World` (`world.GetServices()`).
class Services {
 public:
  /// Starts with an in-memory preference store (made when first asked for); the app swaps in
  /// the durable one.
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  /// The preference store in use. The reference stays valid until the next `SetPrefs`.
  PrefStore& Prefs();
  /// Replaces the preference store (the app: `--prefs PATH` or the platform's preference
  /// directory). The previous store is flushed and closed; null gives a fresh in-memory store.
  void SetPrefs(std::unique_ptr<PrefStore> store);
  Haptics& GetHaptics() { return haptics_; }
  DebugLog& Log() { return log_; }
  ScreenLog& Screen() { return screen_; }

  /// Raised by the app: true when the application goes to the background, false on return.
  Event<bool> OnApplicationPause;
  /// Raised by the app once, before the world is torn down.
  Event<> OnApplicationQuit;
  /// Raised by the game where something a player should hear happens, by name ("pickup",
  /// "coin", "cut", "bin", "win", "lose", "refused"); a platform's sound board plays it.
  Event<std::string_view> OnSoundCue;

 private:
  std::unique_ptr<PrefStore> prefs_;
  Haptics haptics_;
  DebugLog log_;
  ScreenLog screen_;
};
