#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"

class CharacterMover;
class SwerveInputSystem;
template <class T>
class TypeBuilder;

/// Runs the player's root node forward down the track on its own and swerves it sideways by
/// the swerve input, clamped inside the level's track bounds. Starts on the level's run start,
/// stops on its end, and is drawn to the centre line in the bonus zone (the level's X bound is
/// tweened to 0). The node is moved directly; the character mover only rides along.
class PlayerMovementController : public Behaviour {
 public:
  static void Describe(TypeBuilder<PlayerMovementController>& b);

  /// While set, the node moves and is clamped every frame.
  bool Run() const { return run; }
  void SetRun(bool value) { run = value; }
  /// Sideways displacement applied in the last running frame (world units).
  float SwerveAmount() const { return swerveAmount; }

  void OnFirstFrame() override;
  void Update() override;

 private:
  void OnLevelStart();
  void OnLevelEnd(bool playerWin);
  void OnBonusZone();

  Ref<CharacterMover> controller;
  Ref<SwerveInputSystem> swerveInputSystem;
  bool run = false;
  float forwardSpeed = 5;
  /// Sideways displacement per design pixel of finger motion is swerveSpeed × this (the factor
  /// was tuned at 60 frames per second, when it was multiplied by the frame time).
  static constexpr float kTunedFrameSeconds = 1.0f / 60.0f;
  float swerveSpeed = 0.5f;
  float maxSwerveAmount = 1;
  float swerveAmount = 0;
};
