#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <utility>

#include "core/Math.h"
#include "core/tween/Tween.h"

namespace tween_detail {
// Interpolation that returns the ends themselves at 0 and 1, so the last step writes exactly the
// end value (start + (end - start) * 1 can differ from end in the last bit).
inline float Lerp(float a, float b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  return a + (b - a) * e;
}
// Whole numbers: the change is rounded to the nearest integer (halves away from zero). Worked
// out in double, so the ends may be any ints, and kept inside the int range (eases that
// overshoot would leave it).
inline int Lerp(int a, int b, float e) {
  if (e == 0.0f || !std::isfinite(e)) return a;
  if (e == 1.0f) return b;
  const double change = std::round((static_cast<double>(b) - static_cast<double>(a)) * e);
  const double v = std::clamp(static_cast<double>(a) + change,
                              static_cast<double>(std::numeric_limits<int>::min()),
                              static_cast<double>(std::numeric_limits<int>::max()));
  return static_cast<int>(v);
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float e) {
  return Vec3(Lerp(a.x, b.x, e), Lerp(a.y, b.y, e), Lerp(a.z, b.z, e));
}
}  // namespace tween_detail

/// Tween of a float, int or Vec3 value reached through a getter and a setter. The getter is
/// read once, when the tween begins; the setter is called on every step. Made by
/// `TweenService::To` and the node tweens; owned through `TweenPtr`.
template <class T>
class ValueTween final : public Tween {
 public:
  ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
      : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

  /// Value read when the tween began (meaningless before `IsStarted`).
  const T& StartValue() const { return start_; }
  /// Value of the end of the first loop.
  const T& EndValue() const { return end_; }

 protected:
  void Begin() override {
    if (getter_) start_ = getter_();
  }
  void Apply(int loopIndex, float eased) override {
    if (!setter_) return;
    T v = tween_detail::Lerp(start_, end_, eased);
    // Incremental loops shift the whole run by one change per finished loop.
    if (loopIndex > 0 && GetLoopType() == LoopType::Incremental)
      v = v + (end_ - start_) * static_cast<decltype(end_ - start_)>(loopIndex);
    setter_(v);
  }
  void ReleaseResources() override {
    getter_ = nullptr;
    setter_ = nullptr;
  }

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T start_{};
  T end_;
};
