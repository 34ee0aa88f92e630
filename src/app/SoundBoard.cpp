/*
 * Synthesizes all effects up front and plays them in answer to the world's sound cues. Cues are
 * not played as they arrive: Hear only tallies them, and Listen, hooked to the SceneLoading phase,
 * turns the tally into Play calls, where the sound setting is checked. Nothing is subscribed until
 * Open has succeeded with an output.
 */
#include "app/SoundBoard.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/World.h"
#include "core/services/Services.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveLoadSystem.h"

namespace {

constexpr float kPi = 3.14159265f;

struct Tone {
  float seconds;
  float fromHz, toHz;
  float volume;
  float noise;  // 0: pure tone, 1: noise only
};

// A tone gliding between two pitches with a quick attack and an exponential decay; a touch of
// the third harmonic keeps it from sounding like a test signal.
void Append(std::vector<float>& out, const Tone& t) {
  // Appends to `out` instead of replacing it, so successive calls form a melody.
  const int n = static_cast<int>(t.seconds * SoundBoard::kSampleRate);
  float phase = 0;
  std::uint32_t seed = 0x9E3779B9u;
  float lowpass = 0;
  for (int i = 0; i < n; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(n);
    const float hz = t.fromHz + (t.toHz - t.fromHz) * u;
    // Adding up the phase step by step keeps the wave continuous while the pitch glides. For
    // Pickup, 660 to 990 Hz, the pitch halfway is 825 Hz.
    phase += 2 * kPi * hz / SoundBoard::kSampleRate;
    const float tone = std::sin(phase) + 0.2f * std::sin(3 * phase);
    // The noise starts from a fixed seed, so an effect comes out the same each time; unsigned
    // overflow wraps by definition.
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly; the result lies from -1 up to just
    // below 1.
    const float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    lowpass += (white - lowpass) * 0.25f;
    // Rises from 0 over the first 4 ms, as a sudden start would click. The decay then falls to
    // about 0.018 (e^-4) by the end of the tone.
    const float attack = std::min(1.0f, static_cast<float>(i) / (0.004f * SoundBoard::kSampleRate));
    const float envelope = attack * std::exp(-4.0f * u);
    out.push_back(t.volume * envelope * ((1 - t.noise) * tone + t.noise * lowpass * 2.0f));
  }
}

}  // namespace

std::vector<float> SoundBoard::Synthesize(SoundEffect effect) {
  std::vector<float> s;
  switch (effect) {
    case SoundEffect::Pickup:
      Append(s, {0.07f, 660, 990, 0.25f, 0});
      break;
    case SoundEffect::Coin:
      Append(s, {0.06f, 988, 988, 0.22f, 0});
      Append(s, {0.16f, 1319, 1319, 0.22f, 0});
      break;
    case SoundEffect::Cut:
      Append(s, {0.12f, 1800, 500, 0.3f, 0.8f});
      break;
    case SoundEffect::Bin:
      Append(s, {0.18f, 140, 55, 0.45f, 0.35f});
      break;
    case SoundEffect::Win:
      // Three rising notes of 0.11 s and a held one of 0.35 s make 0.68 s.
      for (float hz : {523.25f, 659.25f, 783.99f}) Append(s, {0.11f, hz, hz, 0.25f, 0});
      Append(s, {0.35f, 1046.5f, 1046.5f, 0.25f, 0});
      break;
    case SoundEffect::Lose:
      Append(s, {0.5f, 392, 196, 0.3f, 0});
      break;
  }
  return s;
}

SoundBoard::SoundBoard(World& world) : world_(world) {
  // The index doubles as the enum value, here and in the tallies, so the effects must stay
  // numbered from 0 without gaps.
  for (std::size_t i = 0; i < effects_.size(); ++i) effects_[i] = Synthesize(static_cast<SoundEffect>(i));
}

SoundBoard::~SoundBoard() { world_.GetServices().OnSoundCue.Unsubscribe(cueToken_); }

bool SoundBoard::Open(std::unique_ptr<SoundOutput> output) {
  if (!output || !output->Open(effects_)) return false;
  output_ = std::move(output);
  cueToken_ = world_.GetServices().OnSoundCue.Subscribe([this](std::string_view cue) { Hear(cue); });
  listenHook_ = world_.AddPhaseHook(FramePhase::SceneLoading, [this] { Listen(); });
  return true;
}

bool SoundBoard::SoundAllowed() {
  // Without a save system there is no setting to read, and sound counts as on.
  return !SaveLoadSystem::Instance || SLS::Data().Settings.SoundEnabled.Value();
}

void SoundBoard::Play(SoundEffect effect) {
  // Muted effects are left out of the counters as well.
  if (!output_ || !SoundAllowed()) return;
  ++started_;
  ++startedOf_[static_cast<std::size_t>(effect)];
  output_->Start(effect);
}

void SoundBoard::Hear(std::string_view cue) {
  // "refused" shares the Lose sound; a cue with no entry here is ignored.
  static constexpr std::pair<std::string_view, SoundEffect> kCues[] = {
      {"pickup", SoundEffect::Pickup}, {"coin", SoundEffect::Coin}, {"cut", SoundEffect::Cut},
      {"bin", SoundEffect::Bin},       {"win", SoundEffect::Win},   {"lose", SoundEffect::Lose},
      {"refused", SoundEffect::Lose}};
  for (const auto& [name, effect] : kCues)
    if (name == cue) ++heard_[static_cast<std::size_t>(effect)];
}

void SoundBoard::Listen() {
  // Takes the tally and resets it in one step, so each cue is handled once even if sound is off.
  const auto heard = std::exchange(heard_, {});
  auto count = [&](SoundEffect e) { return heard[static_cast<std::size_t>(e)]; };
  // Coin, Pickup, Bin and Cut sound at most once per call, while Win and Lose sound once per cue.
  // A coin also silences the pickup: two coins and three pickups give a single Coin.
  const bool coin = count(SoundEffect::Coin) > 0;
  if (coin) Play(SoundEffect::Coin);
  for (int i = 0; i < count(SoundEffect::Win); ++i) Play(SoundEffect::Win);
  for (int i = 0; i < count(SoundEffect::Lose); ++i) Play(SoundEffect::Lose);
  if (count(SoundEffect::Pickup) > 0 && !coin) Play(SoundEffect::Pickup);
  if (count(SoundEffect::Bin) > 0) Play(SoundEffect::Bin);
  if (count(SoundEffect::Cut) > 0) Play(SoundEffect::Cut);
}
