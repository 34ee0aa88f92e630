#pragma once
#include <string>
#include <utility>
#include <vector>

/// Easing curves of the tween service. Each maps linear progress t in 0..1 to eased progress;
/// every curve gives exactly 0 at t = 0 and exactly 1 at t = 1, so tweens land on their end
/// values. Back and Elastic curves overshoot 0..1 in between.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// Eased progress of `t` (clamped to 0..1) under `ease`. Pure; callable from anywhere.
/// Values outside the enumeration behave as Linear.
float EaseValue(Ease ease, float t);

/// Names of every ease ("Linear", "OutQuad", ...) in enumeration order, for scene data.
const std::vector<std::pair<std::string, Ease>>& EaseNames();
