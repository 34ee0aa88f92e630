/*
 * Plays effects by keeping a list of voices, each a pointer into the caller's sample table plus a
 * read position. Start adds voices on the game's side and Mix consumes them in SDL's audio
 * callback, so the table passed to Open must outlive the device.
 */
#include "app/SdlSoundOutput.h"

#include <SDL.h>

#include <algorithm>

#include "app/KeepDriverLibrariesLoaded.h"

namespace {
constexpr std::size_t kMaxVoices = 12;
}

SdlSoundOutput::~SdlSoundOutput() {
  // Closing the device ends the callbacks, which still read `voices_`, before the members go away.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundOutput::Open(const Effects& effects) {
  effects_ = &effects;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // No sound device at all: the dummy driver keeps the game's timing the same.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  }
  subsystemStarted_ = true;
  KeepDriverLibrariesLoaded();
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: an effect starts with its cause
  want.callback = &SdlSoundOutput::Mix;
  want.userdata = this;
  SDL_AudioSpec got{};
  // The final 0 allows no format changes: SDL converts if the hardware differs, so Mix can rely on
  // mono floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSoundOutput::Start(SoundEffect effect) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());  // the oldest gives way
  voices_.push_back({&(*effects_)[static_cast<std::size_t>(effect)], 0});
  SDL_UnlockAudioDevice(device_);
}

void SdlSoundOutput::Mix(void* userdata, std::uint8_t* stream, int bytes) {
  auto* self = static_cast<SdlSoundOutput*>(userdata);
  auto* out = reinterpret_cast<float*>(stream);
  const std::size_t n = static_cast<std::size_t>(bytes) / sizeof(float);
  std::fill(out, out + n, 0.0f);
  for (Voice& v : self->voices_) {
    // Finished voices are erased after each block, so `at` is below the size here and the
    // subtraction cannot wrap. With 512 frames a block, 1000 samples play as 512, then 488.
    const std::size_t count = std::min(n, v.samples->size() - v.at);
    for (std::size_t i = 0; i < count; ++i) out[i] += (*v.samples)[v.at + i];
    v.at += count;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  std::erase_if(self->voices_, [](const Voice& v) { return v.at >= v.samples->size(); });
}
