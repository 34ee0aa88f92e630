/*
 * Picks the data directory by probing the file system for the scene list, trying the working
 * directory before the surroundings of the executable.
 */
#include "app/DataLocation.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool HoldsSceneList(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / DataLocation::kSceneList, ec);
}

}  // namespace

std::string DataLocation::Resolve(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  if (HoldsSceneList("data")) return "data";
  // SDL_GetBasePath needs no initialised subsystem.
  if (char* base = SDL_GetBasePath()) {
    fs::path dir = fs::path(base).lexically_normal();
    SDL_free(base);
    if (!dir.has_filename()) dir = dir.parent_path();  // "/x/build/" -> "/x/build"
    // At most four directories are probed: from /x/y/bin these are /x/y/bin, /x/y, /x and /. A
    // root is its own parent, which ends the climb early.
    for (int up = 0; up <= 3 && !dir.empty(); ++up) {
      if (HoldsSceneList(dir / "data")) return (dir / "data").string();
      fs::path parent = dir.parent_path();
      if (parent == dir) break;
      dir = parent;
    }
  }
  return "data";
}
