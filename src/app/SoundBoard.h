#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/SoundOutput.h"
#include "core/Event.h"
#include "core/PhaseHook.h"

class World;

/// Plays the game's sound effects through a platform's `SoundOutput` (SDL audio on the desktop,
/// Web Audio in the browser): the sound cues the game raises on its services, gathered over a
/// frame and started at its end, one sound per kind and frame (a coin covers its pickup; each
/// win or loss has its own). Silent while the stored SoundEnabled setting is false. Window and
/// page runs only.
class SoundBoard {
 public:
  static constexpr int kSampleRate = SoundOutput::kSampleRate;

  explicit SoundBoard(World& world);
  ~SoundBoard();
  SoundBoard(const SoundBoard&) = delete;
  SoundBoard& operator=(const SoundBoard&) = delete;

  /// Opens `output` with the effects and hooks into the world's frames. False when the output
  /// has no audio at all; the game runs on silently.
  bool Open(std::unique_ptr<SoundOutput> output);
  /// Starts an effect now, unless sound is switched off in the stored settings.
  void Play(SoundEffect effect);
  /// Whether the stored setting lets sound play (true while there is no save system).
  static bool SoundAllowed();
  /// Number of effects started since opening, in all and of one kind (tests).
  std::size_t Started() const { return started_; }
  std::size_t Started(SoundEffect effect) const { return startedOf_[static_cast<std::size_t>(effect)]; }

  /// The samples of one effect, mono floats at kSampleRate.
  static std::vector<float> Synthesize(SoundEffect effect);

 private:
  void Hear(std::string_view cue);
  void Listen();

  World& world_;
  SoundOutput::Effects effects_;
  std::unique_ptr<SoundOutput> output_;  // reads effects_: declared after it
  EventToken cueToken_;
  std::array<int, kSoundEffectCount> heard_{};  // cues of each effect heard this frame
  std::size_t started_ = 0;
  std::array<std::size_t, kSoundEffectCount> startedOf_{};
  PhaseHook listenHook_;  // last: removed before anything it reads
};
