#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

/// A ribbon left behind the node: while `emitting`, the node's world position is recorded
/// each frame (once it moved `minVertexDistance`); points older than `time` seconds fade out.
/// The renderer draws the points, `startWidth` wide at the newest and `endWidth` at the oldest.
class TrailEffect : public Behaviour {
 public:
  struct Point {
    Vec3 position{0.0f};
    double time = 0;  ///< game time the point was recorded
  };

  float StartWidth() const { return startWidth; }
  void SetStartWidth(float w) { startWidth = w; }
  float EndWidth() const { return endWidth; }
  void SetEndWidth(float w) { endWidth = w; }
  bool Emitting() const { return emitting; }
  void SetEmitting(bool on) { emitting = on; }
  /// Lifetime of a point, seconds.
  float Time() const { return time; }
  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }
  /// Factor on both widths (1 by default): lets a look make the trail broader or finer than
  /// the width it is given.
  float WidthScale() const { return widthScale_; }
  void SetWidthScale(float k) { widthScale_ = k; }
  /// Recorded points, oldest first.
  const std::vector<Point>& Points() const { return points_; }
  /// Width at a point of this age (seconds): start width for a new one, end width at `time`,
  /// times `WidthScale`.
  float WidthAt(float age) const;
  void Clear() { points_.clear(); }
  /// Scene-data fields: "startWidth", "endWidth", "time", "minVertexDistance" (all >= 0),
  /// "emitting", "color".
  static void Describe(TypeBuilder<TrailEffect>& b);

  void LateUpdate() override;
  void OnDisable() override { points_.clear(); }

 private:
  float startWidth = 1.0f;
  float endWidth = 0.0f;
  float time = 1.0f;
  float minVertexDistance = 0.1f;
  bool emitting = true;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float widthScale_ = 1.0f;
  std::vector<Point> points_;
};
