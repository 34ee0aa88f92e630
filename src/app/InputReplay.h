#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/ReplayFile.h"
#include "core/PhaseHook.h"

class World;

/// Feeds a recorded run's pointer reports to the world frame by frame, in place of the mouse,
/// and says how long each frame lasts. Asks to quit (through `onEnd`) after the recorded
/// number of frames. Attach after the main scene has loaded.
class InputReplay {
 public:
  InputReplay(World& world, ReplayFile file, std::function<void()> onEnd)
      : world_(world), file_(std::move(file)), onEnd_(std::move(onEnd)) {}

  /// Hooks into the input and end-of-frame phases.
  void Attach();
  /// Seconds that frame `frame` lasted in the recorded run.
  float FrameSeconds(std::uint64_t frame) const;
  const ReplayFile& File() const { return file_; }

 private:
  void OnInputPhase();

  World& world_;
  ReplayFile file_;
  std::function<void()> onEnd_;
  std::size_t nextReport_ = 0;
  PhaseHook inputHook_, endHook_;
};
