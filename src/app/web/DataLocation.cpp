#include "app/DataLocation.h"

// The page packages data/ at /data of the in-memory file system.
std::string DataLocation::Resolve(const std::string& overrideDir) {
  return overrideDir.empty() ? std::string("/data") : overrideDir;
}
