#include "app/PrefsLocation.h"

#include <SDL.h>

std::string PrefsLocation::Default(std::string& error) {
  // SDL_GetPrefPath needs no initialised subsystem, so headless runs can use it too.
  // No organisation folder: one "rollrun" folder under the platform's directory.
  char* dir = SDL_GetPrefPath("", "rollrun");
  if (dir == nullptr) {
    error = std::string("rollrun: no preference directory: ") + SDL_GetError() + " (use --prefs PATH)";
    return {};
  }
  std::string path = std::string(dir) + kFileName;
  SDL_free(dir);
  return path;
}

std::string PrefsLocation::Resolve(const std::string& overridePath, std::string& error) {
  if (!overridePath.empty()) return overridePath;
  return Default(error);
}

bool PrefsLocation::UsesPlayersProgress(const Options& options) {
  return !options.prefsPath.empty() || (!options.headless && !options.autoplay);
}
