#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"

class Animator;
class PlayerMovementController;
template <class T>
class TypeBuilder;

/// Drives the character's animator: the bool "isRunning" mirrors the movement's `Run` every
/// frame, and the level's end fires "Dance" on a win or "Die" on a loss. Subscribes to the
/// level's `OnLvlEnd` on its first frame. On a loss the character's node is also thrown
/// `knockBack` world units back (local −Z) over `knockBackTime` seconds (0: stays put).
class PlayerAnimatorController : public Behaviour {
 public:
  /// Scene-data fields "playerMovement", "anim", "knockBack", "knockBackTime".
  static void Describe(TypeBuilder<PlayerAnimatorController>& b);

  void OnFirstFrame() override;
  void Update() override;

 private:
  void OnLevelEnd(bool playerWin);

  Ref<PlayerMovementController> playerMovement;
  Ref<Animator> anim;
  float knockBack = 0;
  float knockBackTime = 0.3f;
};
