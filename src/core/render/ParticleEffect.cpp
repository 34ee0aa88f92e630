/*
 * Runs a small particle simulation, one step per Update. Play restarts the emission clock and
 * emits the burst; Update moves and ages the live particles, removes the expired ones and emits
 * new ones until the duration is over. `emitting_` covers the time in which particles are added,
 * while `playing_` lasts until the remaining ones have died.
 */
#include "core/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/FieldChecks.h"
#include "core/data/TypeBuilder.h"

// Particles still alive from an earlier Play are kept and finish their own lifetime.
void ParticleEffect::Play() {
  ++playCount_;
  emitting_ = true;
  playing_ = true;
  elapsed_ = 0;
  emitDebt_ = 0;
  Emit(burst);
}

void ParticleEffect::Stop(bool clear) {
  emitting_ = false;
  if (clear) {
    particles_.clear();
    playing_ = false;
  }
}

void ParticleEffect::OnFirstFrame() {
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  emitting_ = false;
  playing_ = false;
  particles_.clear();
}

float ParticleEffect::NextRandom() {
  // xorshift32: the effect's own stream, so effects never disturb the game's random numbers.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The low 24 bits divided by 2^24 give a value from 0 up to but not including 1. The seed must
  // not be 0, since xorshift would then stay at 0.
  return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleEffect::Emit(int n) {
  const Vec3 origin = Node().Position();
  for (int i = 0; i < n; ++i) {
    // A random direction over the upper half sphere, a random fraction of the speed.
    const float a = NextRandom() * 6.2831853f;
    const float up = NextRandom();
    // Makes the direction unit length: up 0.6 gives across 0.8.
    const float across = std::sqrt(std::max(0.0f, 1 - up * up));
    const Vec3 dir(std::cos(a) * across, up, std::sin(a) * across);
    Particle p;
    p.position = origin;
    // The speed lies between half and all of `speed`.
    p.velocity = dir * speed * (0.5f + 0.5f * NextRandom());
    p.lifetime = lifetime;
    p.size = size;
    p.color = color;
    particles_.push_back(p);
  }
}

void ParticleEffect::Update() {
  const float dt = GetWorld().GetTime().DeltaTime();
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  // Done before emission, so new particles first age and move in the next Update.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (emitting_) {
    elapsed_ += dt;
    // Carries the fraction of a particle between frames: rate 30 at 0.02 s adds 0.6, so the first
    // frame emits none and the second emits one and keeps 0.2.
    emitDebt_ += rate * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    if (elapsed_ >= duration) {
      if (loop) {
        // Time past the duration is dropped. With a duration of 0, a looping effect emits its
        // burst on every Update.
        elapsed_ = 0;
        Emit(burst);
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& b) {
  using field_checks::NonNegative;
  b.Field("duration", &ParticleEffect::duration, NonNegative)
      .Field("rate", &ParticleEffect::rate, NonNegative)
      .Field("burst", &ParticleEffect::burst, field_checks::NonNegativeInt)
      .Field("lifetime", &ParticleEffect::lifetime, NonNegative)
      .Field("speed", &ParticleEffect::speed, NonNegative)
      .Field("size", &ParticleEffect::size, NonNegative)
      .Field("gravity", &ParticleEffect::gravity, NonNegative)
      .Field("loop", &ParticleEffect::loop)
      .Field("playOnAwake", &ParticleEffect::playOnAwake)
      .Field("color", &ParticleEffect::color)
      .Method("Play", &ParticleEffect::Play);
}
