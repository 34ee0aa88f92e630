#include "core/services/Services.h"

Services::Services() : prefs_(std::make_unique<PrefStore>()) {}

Services::~Services() = default;

void Services::SetPrefs(std::unique_ptr<PrefStore> store) {
  prefs_ = store ? std::move(store) : std::make_unique<PrefStore>();
}
