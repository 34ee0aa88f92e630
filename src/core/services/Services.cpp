#include "core/services/Services.h"

Services::Services() = default;

Services::~Services() = default;

// The in-memory store is made on first use: the app replaces it before anything reads it, and
// opening even an in-memory database is a good part of the browser build's start-up.
PrefStore& Services::Prefs() {
  if (!prefs_) prefs_ = std::make_unique<PrefStore>();
  return *prefs_;
}

void Services::SetPrefs(std::unique_ptr<PrefStore> store) { prefs_ = std::move(store); }
