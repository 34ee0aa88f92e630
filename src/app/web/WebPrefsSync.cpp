/*
 * Asks the page to store the preference folder whenever the store's count of durable writes
 * differs from the count at the last request. Both the frame check and direct calls go through one
 * flush-then-request path. A separate static check, meant to run before the game opens the file,
 * probes it and has an unusable one moved aside.
 */
#include "app/web/WebPrefsSync.h"

#include <emscripten/emscripten.h>

#include <filesystem>
#include <ostream>
#include <system_error>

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
  // Read after the flush, so writes the flush makes durable count as covered; otherwise the next
  // AfterFrame would sync again.
  synced_ = prefs.DurableWrites();
  EM_ASM({ if (Module['rollrunSyncPrefs']) Module['rollrunSyncPrefs'](); });
}

namespace {
EM_JS(void, TellUnreadable, (), {
  if (Module['rollrunTell'])
    Module['rollrunTell']('unreadable', 'Your saved progress could not be read. It was kept aside and the game ' +
                          'starts fresh.');
});
}  // namespace

bool WebPrefsSync::KeepAsideUnreadable(const std::string& path, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With no file yet, as on a first run, there is nothing to keep aside.
  if (path.empty() || !fs::is_regular_file(path, ec)) return true;
  std::string why;
  {
    // The store itself moves a file it cannot use aside and starts a fresh one; the page only
    // has to tell the player and write the fresh file out.
    PrefStore probe(path, PrefStore::WriteMode::Inline);
    if (!probe.KeptAside().empty()) {
      err << "rollrun: " << path << ": not a usable preference file; kept aside as " << probe.KeptAside()
          << ", starting fresh\n";
      TellUnreadable();
      EM_ASM({ if (Module['rollrunSyncPrefs']) Module['rollrunSyncPrefs'](); });
      return false;
    }
    if (probe.Ok()) return true;
    // Copied out because the probe is destroyed at the end of this block, before the rename moves
    // its file.
    why = probe.Error();
  }
  constexpr int kSlots = 10;
  std::string aside;
  fs::file_time_type oldest = fs::file_time_type::max();
  // With slots 1 and 2 taken, this stops at `.unreadable.3`; with all ten taken, the rename
  // replaces the one written longest ago.
  for (int slot = 1; slot <= kSlots; ++slot) {
    const std::string name = path + ".unreadable" + (slot == 1 ? std::string() : "." + std::to_string(slot));
    if (!fs::exists(name, ec)) {
      aside = name;
      break;
    }
    if (const auto t = fs::last_write_time(name, ec); !ec && t < oldest) {
      oldest = t;
      aside = name;
    }
  }
  fs::rename(path, aside, ec);
  if (ec) {
    err << "rollrun: " << path << ": " << why << "; it could not be kept aside (" << ec.message() << ")\n";
    return false;
  }
  err << "rollrun: " << path << ": " << why << "; kept aside as " << aside << ", starting fresh\n";
  TellUnreadable();
  EM_ASM({ if (Module['rollrunSyncPrefs']) Module['rollrunSyncPrefs'](); });
  return false;
}
