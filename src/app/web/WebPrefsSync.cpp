#include "app/web/WebPrefsSync.h"

#include <emscripten/emscripten.h>

#include "core/World.h"
#include "core/services/PrefStore.h"
#include "core/services/Services.h"

WebPrefsSync::WebPrefsSync(World& world) : world_(world) {
  synced_ = world_.GetServices().Prefs().DurableWrites();
}

void WebPrefsSync::AfterFrame() {
  if (world_.GetServices().Prefs().DurableWrites() != synced_) SyncNow();
}

void WebPrefsSync::SyncNow() {
  PrefStore& prefs = world_.GetServices().Prefs();
  prefs.Flush();
  synced_ = prefs.DurableWrites();
  EM_ASM({ if (Module['rollrunSyncPrefs']) Module['rollrunSyncPrefs'](); });
}
