/*
 * Shows the hint and repeats a tap cycle in which the hand's scaling and the circle's flash run
 * side by side, both there and back.
 */
#include "game/ui/Tutorial_TapToPlay.h"

#include "core/SceneNode.h"
#include "game/util/RoutineTemplate.h"

namespace Vantor::UI {

void Tutorial_TapToPlay::Play() {
  TutorialItem::Play();
  if (ImageView* c = circle.Get()) c->SetColor(Color(1, 1, 1, 0));
  RoutineTemplate::RepeatRoutine(*this, 2 * moveTime + interval, [this](int) { Cycle(); });
}

void Tutorial_TapToPlay::Cycle() {
  Settings tap;
  tap.curve = Settings::EaseInOutCurve();
  tap.pingPong = true;
  if (RectNode* h = hand.Get())
    RoutineTemplate::ScaleTo(*this, h->Node(), Vec3(0.9f), moveTime, Axis::ALL, {}, tap);
  if (ImageView* c = circle.Get()) {
    Settings flash = tap;
    // The delay of 0.65 and the rise of 0.35 add up to one moveTime, so the flash peaks just as
    // the hand is smallest.
    flash.delay = 0.65f * moveTime;
    RoutineTemplate::ChangeAlpha(*this, 0.35f * moveTime, *c, 1.0f, {}, flash);
  }
}

}  // namespace Vantor::UI
