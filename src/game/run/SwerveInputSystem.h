#pragma once
#include "core/Behaviour.h"

template <class T>
class TypeBuilder;

/// Turns the primary pointer's horizontal motion into a per-frame value for the player's
/// movement: `moveFactorX` is the pointer's X motion since the previous frame of the current
/// press as a share of the screen's width, counted in pixels of the 720-pixel design width
/// (a third of the screen is 240 on any phone), and 0 once the finger is lifted. Vertical
/// motion is ignored.
class SwerveInputSystem : public Behaviour {
 public:
  static void Describe(TypeBuilder<SwerveInputSystem>& b);

  /// Pointer X motion since the previous frame (design pixels: screen width = 720); 0 while no
  /// finger is down.
  float moveFactorX = 0;

  void Update() override;

 private:
  float lastFrameFingerPosX = 0;  // design pixels, like moveFactorX
};
