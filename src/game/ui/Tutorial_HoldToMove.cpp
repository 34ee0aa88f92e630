/*
 * Shows the hint and repeats a hand animation, building a fresh chain of tweens for each cycle:
 * shrink, three pivot swings, grow back.
 */
#include "game/ui/Tutorial_HoldToMove.h"

#include "core/SceneNode.h"
#include "game/util/RoutineTemplate.h"

namespace Vantor::UI {

void Tutorial_HoldToMove::Play() {
  TutorialItem::Play();
  // The swings take 0.5, 1 and 0.5 of moveTime and the press and lift one pressTime each, so
  // interval is the pause left between cycles.
  const float period = interval + 2 * moveTime + 2 * pressTime;
  RoutineTemplate::RepeatRoutine(*this, period, [this](int) { Cycle(); });
}

void Tutorial_HoldToMove::Cycle() {
  RectNode* rect = hand.Get();
  if (!rect) return;
  Ref<RectNode> h = hand;
  // Moving the pivot shifts the picture the opposite way: pivot x 0 puts the hand to the right, 1
  // to the left. The reference is resolved again on each call because the hand may be gone by
  // then.
  auto pivotX = [h](float x) {
    if (RectNode* r = h.Get()) r->SetPivot(Vec2(x, 0.5f));
  };
  Settings eased;
  eased.curve = Settings::EaseInOutCurve();
  SceneNode& node = rect->Node();
  Ref<SceneNode> n(node);
  // Built in one go before the head can finish, so each step starts in the frame the last ends.
  auto head = RoutineTemplate::ScaleTo(*this, true, node, Vec3(0.8f), pressTime, Axis::ALL);
  head->Then(RoutineTemplate::LerpRoutine(*this, false, 0.5f * moveTime, 0.5f, 0.0f, pivotX, {}, eased))
      ->Then(RoutineTemplate::LerpRoutine(*this, false, moveTime, 0.0f, 1.0f, pivotX, {}, eased))
      ->Then(RoutineTemplate::LerpRoutine(*this, false, 0.5f * moveTime, 1.0f, 0.5f, pivotX, {}, eased))
      ->Then(RoutineTemplate::LerpRoutine(*this, false, pressTime, Vec3(0.8f), Vec3(1.0f),
                                          [n](const Vec3& s) {
                                            if (SceneNode* p = n.Get()) p->SetLocalScale(s);
                                          }));
}

}  // namespace Vantor::UI
