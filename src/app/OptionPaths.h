#pragma once
#include <string>

#include "app/Options.h"

/// Checks, before a run starts, every file and folder the options name: the files to read
/// exist and are not folders (--replay, --font), the data folder holds the scene list (--data),
/// and the files to write can be made in their folder (--prefs, --record, --screenshot).
class OptionPaths {
 public:
  /// Empty when every path can be used; else one line "rollrun: --option PATH: reason" for the
  /// first one that cannot. Leaves no file behind.
  static std::string Check(const Options& options);
};
