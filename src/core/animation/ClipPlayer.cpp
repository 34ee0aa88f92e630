/*
 * Plays named clips on the player's node: Play restarts the clock and writes the first pose, and
 * Advance writes the later ones. Enabling and disabling join and leave the world's animation
 * system.
 */
#include "core/animation/ClipPlayer.h"

#include "core/World.h"
#include "core/animation/AnimationSystem.h"

void ClipPlayer::Play(const std::string& name) {
  current_ = name;
  time_ = 0;
  playing_ = true;
  ++playCount_;
  // The first pose shows at once, not one frame late.
  if (const AnimationClip* c = Current()) c->Apply(0, Node());
}

const AnimationClip* ClipPlayer::Current() const {
  for (const AnimationClip& c : clips)
    if (c.name == current_) return &c;
  return nullptr;
}

void ClipPlayer::Advance(float deltaTime) {
  if (!playing_) return;
  const AnimationClip* c = Current();
  if (!c) return;
  time_ += deltaTime;
  c->Apply(c->ClipTime(time_), Node());
  // Tested after Apply, so the final pose is written before playing stops.
  if (c->Finished(time_)) playing_ = false;
}

void ClipPlayer::OnEnable() {
  GetWorld().Animation().Add(*this);
  if (playAutomatically) Play();
}

void ClipPlayer::OnDisable() { GetWorld().Animation().Remove(*this); }
