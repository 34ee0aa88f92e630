#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/data/TypeBuilder.h"

/// Simple animation player with one default clip (scene data: "clip").
class ClipPlayer : public Behaviour {
 public:
  static void Describe(TypeBuilder<ClipPlayer>& b) { b.Field("clip", &ClipPlayer::clip); }

  /// Plays the default clip from its start.
  void Play() {
    playing_ = true;
    ++playCount_;
  }
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  /// How often Play was called.
  int PlayCount() const { return playCount_; }
  const std::string& Clip() const { return clip; }

 private:
  std::string clip;
  bool playing_ = false;
  int playCount_ = 0;
};
