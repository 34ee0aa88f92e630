#include "app/PrefsLocation.h"

// /prefs is the IndexedDB-backed folder the page mounts (and reads back) before main runs;
// under node it is a plain in-memory folder.
std::string PrefsLocation::Default(std::string& /*error*/) { return std::string("/prefs/") + kFileName; }

std::string PrefsLocation::Resolve(const std::string& overridePath, std::string& error) {
  if (!overridePath.empty()) return overridePath;
  return Default(error);
}

// The same rule as the desktop program: a bot's or a headless run keeps the page's stored
// progress untouched unless it is given --prefs.
bool PrefsLocation::UsesPlayersProgress(const Options& options) {
  return !options.prefsPath.empty() || (!options.headless && !options.autoplay);
}
