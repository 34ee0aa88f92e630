#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class World;

/// Short sound effects of the game, made in code when the board opens.
enum class SoundEffect { Pickup, Coin, Cut, Bin, Win, Lose };

/// Plays the game's sound effects through SDL audio (the dummy driver where there is no sound
/// device). It listens to what the game already tells its services: the coin total growing
/// (coin), haptic requests (light: pickup, medium: bin, success: win, failure: lose) and the
/// cuts of the roller's body growing (cut). Silent while the stored SoundEnabled setting is false. Window runs only.
class SoundBoard {
 public:
  static constexpr int kSampleRate = 44100;

  explicit SoundBoard(World& world);
  ~SoundBoard();
  SoundBoard(const SoundBoard&) = delete;
  SoundBoard& operator=(const SoundBoard&) = delete;

  /// Opens the audio device (falling back to SDL's dummy driver) and hooks into the world's
  /// end of frame. False when no audio at all could be opened; the game runs on silently.
  bool Open();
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
  struct Voice {
    const std::vector<float>* samples;
    std::size_t at;
  };
  static void Mix(void* self, std::uint8_t* stream, int bytes);
  void Listen();

  World& world_;
  std::uint32_t device_ = 0;
  bool subsystemStarted_ = false;
  std::array<std::vector<float>, 6> effects_;
  std::vector<Voice> voices_;  // guarded by the audio device lock
  std::shared_ptr<SoundBoard*> self_;  // read by the frame hook, which outlives the board
  std::uint64_t hapticsSeen_ = 0;
  int coinsSeen_ = -1;
  int cutsSeen_ = 0;
  std::size_t started_ = 0;
  std::array<std::size_t, 6> startedOf_{};
};
