#include "core/input/Input.h"

void Input::BeginFrame() {
  wentDown_ = false;
  wentUp_ = false;
  delta_ = Vec2(0.0f);
  samples_.clear();
}

void Input::SetPointer(bool down, Vec2 position) {
  samples_.push_back({down, position});
  // Movement counts only while pressed, so a touch landing elsewhere is not a drag.
  if (held_ && down) delta_ += position - position_;
  if (down && !held_) wentDown_ = true;
  if (!down && held_) {
    wentUp_ = true;
    delta_ += position - position_;
  }
  held_ = down;
  position_ = position;
}

void Input::CancelPointer() {
  if (!held_) return;
  samples_.push_back({false, position_, true});
  wentUp_ = true;
  held_ = false;
}
