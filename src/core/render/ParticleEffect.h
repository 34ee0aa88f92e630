#pragma once
#include <cstdint>
#include <vector>

#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

/// A simple CPU particle system: `Play` emits a `burst` at once and `rate` particles per second
/// for `duration` seconds (again and again with `loop`); each particle flies from the node's
/// position at up to `speed` units/s in a random direction, falls with `gravity` and lives
/// `lifetime` seconds. The renderer draws `Particles()` as coloured squares of their size.
class ParticleEffect : public Behaviour {
 public:
  struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    Color color{1.0f};
  };

  /// Starts (or restarts) emitting.
  void Play();
  /// Stops emitting; live particles fade out on their own unless `clear`.
  void Stop(bool clear = false);
  /// True from Play until emission ended and the last particle died (or Stop(true)).
  bool IsPlaying() const { return playing_ || emitting_; }
  bool IsEmitting() const { return emitting_; }
  /// How many times Play was called.
  int PlayCount() const { return playCount_; }
  const std::vector<Particle>& Particles() const { return particles_; }
  /// Scene-data fields: "duration", "rate", "burst", "lifetime", "speed", "size", "gravity"
  /// (all >= 0), "loop", "playOnAwake", "color".
  static void Describe(TypeBuilder<ParticleEffect>& b);

  void OnFirstFrame() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Emit(int n);
  float NextRandom();

  float duration = 0.5f;
  float rate = 0.0f;
  int burst = 20;
  float lifetime = 0.6f;
  float speed = 3.0f;
  float size = 0.1f;
  float gravity = 9.81f;
  bool loop = false;
  bool playOnAwake = false;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float elapsed_ = 0;
  float emitDebt_ = 0;
  int playCount_ = 0;
  std::uint32_t seed_ = 0x9E3779B9u;
};
