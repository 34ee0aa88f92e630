#pragma once
#include <array>
#include <cstddef>
#include <vector>

/// Short sound effects of the game, made in code when the board opens.
enum class SoundEffect { Pickup, Coin, Cut, Bin, Win, Lose };
inline constexpr std::size_t kSoundEffectCount = 6;

/// Where the sound board's effects are heard: the platform's audio. The board makes the samples
/// and decides what plays; an output only mixes what it was told to start.
class SoundOutput {
 public:
  /// Every effect's samples, mono floats at `SoundOutput::kSampleRate`, indexed by SoundEffect.
  using Effects = std::array<std::vector<float>, kSoundEffectCount>;
  static constexpr int kSampleRate = 44100;

  virtual ~SoundOutput() = default;
  /// Opens the audio with the effects, which stay alive and unchanged while the output is open.
  /// False when there is no audio at all (the game runs on silently).
  virtual bool Open(const Effects& effects) = 0;
  /// Starts one effect now, over those still playing (the oldest gives way when too many play).
  virtual void Start(SoundEffect effect) = 0;
};
