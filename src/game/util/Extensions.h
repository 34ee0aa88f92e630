#pragma once
#include "core/Math.h"

class Component;
class SceneNode;

/// Small helpers on engine values and objects.
class Extensions {
 public:
  Extensions() = delete;

  /// `c` with its alpha replaced by `alpha`; red, green and blue unchanged.
  static Color WithAlpha(const Color& c, float alpha);
  /// Activates / deactivates the node of `component`.
  static void SetActive(Component& component);
  static void SetInactive(Component& component);
  /// Activates / deactivates `node`.
  static void SetActive(SceneNode& node);
  static void SetInactive(SceneNode& node);
  /// (|v.x|, |v.y|, |v.z|).
  static Vec3 Abs(const Vec3& v);
};
