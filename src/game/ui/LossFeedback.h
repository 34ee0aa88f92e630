#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"

class ImageView;
class SceneNode;

namespace Vantor::UI {

/// Makes a lost level felt before its screen opens: on the game's level end with a loss the
/// game clock nearly stops for `hitStopTime` real seconds (the hit holds), a full-screen
/// `flash` image shows at `flashAlpha` and fades over `flashTime`, and the `shake` node (the
/// main camera, under its rig) is shaken by up to `shakeAmount` world units, fading over
/// `shakeTime`. Everything counts real time, so the hold does not stretch it, and a level that
/// starts (a restart) puts the clock, the image and the camera back at once.
class LossFeedback : public Behaviour {
 public:
  static void Describe(TypeBuilder<LossFeedback>& b) {
    b.Field("flash", &LossFeedback::flash)
        .Field("shake", &LossFeedback::shake)
        .Field("hitStopTime", &LossFeedback::hitStopTime)
        .Field("hitStopTimeScale", &LossFeedback::hitStopTimeScale)
        .Field("flashAlpha", &LossFeedback::flashAlpha)
        .Field("flashTime", &LossFeedback::flashTime)
        .Field("shakeAmount", &LossFeedback::shakeAmount)
        .Field("shakeTime", &LossFeedback::shakeTime);
  }
  void OnFirstFrame() override;
  void LateUpdate() override;
  void OnDestroyed() override;

 private:
  void OnLevelEnd(bool playerWon);
  void OnLevelStart(int levelNumber);
  void Settle();

  Ref<ImageView> flash;
  Ref<SceneNode> shake;
  float hitStopTime = 0.18f;
  float hitStopTimeScale = 0.05f;
  float flashAlpha = 0.5f;
  float flashTime = 0.45f;
  float shakeAmount = 0.25f;
  float shakeTime = 0.45f;

  float since_ = -1;  // real seconds since the hit; negative while nothing plays
  bool holding_ = false;
  Vec3 shakeRest_{0.0f};
};

}  // namespace Vantor::UI
