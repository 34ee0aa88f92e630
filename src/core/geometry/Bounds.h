#pragma once
#include <algorithm>

#include "core/Math.h"

/// Axis-aligned box in world (or mesh) units: `min` and `max` corners. An empty box has
/// min > max; `Encapsulate` grows it.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  static Bounds FromCenterSize(const Vec3& center, const Vec3& size) {
    return Bounds{center - size * 0.5f, center + size * 0.5f};
  }
  /// A box that any `Encapsulate` replaces.
  static Bounds Empty() { return Bounds{Vec3(1e30f), Vec3(-1e30f)}; }
  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vec3 Center() const { return (min + max) * 0.5f; }
  /// Full size along each axis (zero for an empty box).
  Vec3 Size() const { return IsEmpty() ? Vec3(0.0f) : max - min; }
  /// Half the size.
  Vec3 Extents() const { return Size() * 0.5f; }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const Bounds& b) {
    if (b.IsEmpty()) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
  }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
  }
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
           min.z <= o.max.z && max.z >= o.min.z;
  }
  /// The box around this one after transforming it by `m` (its eight corners).
  Bounds Transformed(const Mat4& m) const {
    if (IsEmpty()) return *this;
    Bounds out = Empty();
    for (int i = 0; i < 8; ++i) {
      const Vec3 c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
      out.Encapsulate(Vec3(m * Vec4(c, 1.0f)));
    }
    return out;
  }
};
