#pragma once
#include <cstdint>
#include <fstream>
#include <string>

#include "core/PhaseHook.h"

class World;

/// Writes the primary pointer of a run to a replay file (ReplayFile format): every pointer
/// report the frame used, whoever fed it (mouse, touch or the bot), and the length of frames
/// that did not last 1/60 s. Attach after the bot so that its taps are in the frame's reports.
class InputRecorder {
 public:
  InputRecorder(World& world, std::string path) : world_(world), path_(std::move(path)) {}

  /// Creates the file and writes the header. False with `error` set to one line naming it.
  bool Open(std::uint64_t seed, bool autoplay, std::string& error);
  /// Hooks into the input phase; every frame from then on is recorded.
  void Attach();
  /// Writes the end line and closes the file. False with `error` set when the file could not
  /// be written completely.
  bool Finish(std::string& error);

 private:
  void OnInputPhase();

  World& world_;
  std::string path_;
  std::ofstream out_;
  std::uint64_t frames_ = 0;
  bool finished_ = false;
  PhaseHook inputHook_;
};
