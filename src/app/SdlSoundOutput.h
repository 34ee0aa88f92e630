#pragma once
#include <cstdint>
#include <vector>

#include "app/SoundOutput.h"

/// The sound board's effects through an SDL audio device (SDL's dummy driver where there is no
/// sound device), mixed in SDL's audio callback.
class SdlSoundOutput : public SoundOutput {
 public:
  SdlSoundOutput() = default;
  ~SdlSoundOutput() override;
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

  bool Open(const Effects& effects) override;
  void Start(SoundEffect effect) override;

 private:
  struct Voice {
    const std::vector<float>* samples;
    std::size_t at;
  };
  static void Mix(void* self, std::uint8_t* stream, int bytes);

  const Effects* effects_ = nullptr;
  std::uint32_t device_ = 0;
  bool subsystemStarted_ = false;
  std::vector<Voice> voices_;  // guarded by the audio device lock
};
