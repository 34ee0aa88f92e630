#pragma once
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/animation/AnimationClip.h"
#include "core/data/TypeBuilder.h"

/// Simple animation player with a default clip. Scene data: "clip" (the default clip's name),
/// "clips" (keyframed clips, see `AnimationClip`) and "playAutomatically" (play the default clip
/// whenever the player is enabled; default false). While playing, the world's animation pass
/// advances the clip by the scaled frame time and writes its values; a clip played once stops
/// on its last pose.
class ClipPlayer : public Behaviour {
 public:
  static void Describe(TypeBuilder<ClipPlayer>& b) {
    b.Field("clip", &ClipPlayer::clip)
        .Field("clips", &ClipPlayer::clips)
        .Field("playAutomatically", &ClipPlayer::playAutomatically);
  }

  /// Plays the default clip from its start.
  void Play() { Play(clip); }
  /// Plays the clip of this name from its start (the name becomes the one playing).
  void Play(const std::string& name);
  void Stop() { playing_ = false; }
  /// True from Play until Stop, or until a clip played once reaches its end.
  bool IsPlaying() const { return playing_; }
  /// How often Play was called.
  int PlayCount() const { return playCount_; }
  /// Name of the default clip.
  const std::string& Clip() const { return clip; }
  /// The clip playing (or played last); nullptr when its name is not among the clips.
  const AnimationClip* Current() const;
  /// Seconds since the clip playing started.
  float Time() const { return time_; }

  /// Animation pass (called by the world's animation system).
  void Advance(float deltaTime);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string clip;
  std::vector<AnimationClip> clips;
  bool playAutomatically = false;
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
  int playCount_ = 0;
};
