#pragma once
#include <string>

#include "app/Options.h"

/// Where the preference database lives when --prefs is not given.
class PrefsLocation {
 public:
  /// File name of the database inside the preference directory.
  static constexpr const char* kFileName = "prefs.db";

  /// `<SDL_GetPrefPath("", "rollrun")>prefs.db`, e.g. ~/.local/share/rollrun/prefs.db (the
  /// directory is created when missing).
  /// Empty with `error` set to one line when the platform has no writable preference directory.
  static std::string Default(std::string& error);

  /// `overridePath` when not empty, else `Default(error)`.
  static std::string Resolve(const std::string& overridePath, std::string& error);

  /// False for runs that must not touch the player's real progress: `--headless` or
  /// `--autoplay` without `--prefs` keep their preferences in memory for the run only.
  static bool UsesPlayersProgress(const Options& options);
};
