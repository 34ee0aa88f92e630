#pragma once
#include "core/physics/Collider.h"

/// Capsule collider: a cylinder with half-sphere caps, `height` end to end (caps included)
/// along local axis `direction` (0 = X, 1 = Y, 2 = Z).
class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius; }
  void SetRadius(float r);
  float Height() const { return height; }
  void SetHeight(float h);
  int Direction() const { return direction; }
  void SetDirection(int axis);
  ColliderShape Shape() const override;
  /// Scene-data fields: the shared ones plus "radius", "height" (non-negative) and "direction".
  static void Describe(TypeBuilder<CapsuleCollider>& b);

 protected:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
};
