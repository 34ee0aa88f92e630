#pragma once
#include <vector>

/// One key of a `Curve`: a value at a time with the slopes on either side of it.
struct Keyframe {
  float time = 0;
  float value = 0;
  /// Slope (value per unit of time) of the segment arriving at this key.
  float inTangent = 0;
  /// Slope (value per unit of time) of the segment leaving this key.
  float outTangent = 0;
};

/// Keyed 1-D curve: a cubic Hermite segment between each pair of neighbouring keys, shaped by
/// the out-tangent of the left key and the in-tangent of the right one. Before the first key it
/// holds the first value, after the last key the last value; an empty curve gives 0. A plain
/// value type, copied freely; evaluation is pure and may be called from anywhere.
class Curve {
 public:
  /// An empty curve (evaluates to 0 everywhere).
  Curve() = default;
  /// A curve through these keys, sorted by time (keys with equal times keep their order).
  explicit Curve(std::vector<Keyframe> keys);

  /// Straight line through (t0, v0) and (t1, v1): both tangents are the line's slope, so on
  /// [t0, t1] the curve returns exactly the linear interpolation. Defaults: (0, 0) to (1, 1).
  static Curve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  /// Smooth step through (t0, v0) and (t1, v1) with flat tangents; with the defaults it is
  /// 3k² − 2k³ on 0..1.
  static Curve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

  /// Value at `time` (any time; outside the keys the nearest end value).
  float Evaluate(float time) const;
  float operator()(float time) const { return Evaluate(time); }

  /// Inserts a key keeping the keys sorted by time; returns its index.
  std::size_t AddKey(const Keyframe& key);
  std::size_t AddKey(float time, float value, float inTangent = 0, float outTangent = 0);
  const std::vector<Keyframe>& Keys() const { return keys_; }
  std::size_t KeyCount() const { return keys_.size(); }
  void Clear() { keys_.clear(); }

  friend bool operator==(const Curve&, const Curve&) = default;

 private:
  std::vector<Keyframe> keys_;
};

inline bool operator==(const Keyframe& a, const Keyframe& b) {
  return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
         a.outTangent == b.outTangent;
}
