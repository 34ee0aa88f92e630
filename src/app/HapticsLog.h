#pragma once
#include <cstdint>
#include <iosfwd>

#include "core/PhaseHook.h"

class World;

/// Prints every haptic request of a run on a stream as it is made, one line each:
/// "haptics: frame 812: Light (played)" or "... (vibration off)". For --haptics-log, where
/// there is no rumble device to feel them.
class HapticsLog {
 public:
  HapticsLog(World& world, std::ostream& out) : world_(world), out_(out) {}
  /// Hooks into the end of every frame.
  void Attach();

 private:
  void Print();
  World& world_;
  std::ostream& out_;
  std::uint64_t printed_ = 0;
  PhaseHook printHook_;
};
