#pragma once
#include "core/physics/Collider.h"

/// Sphere collider of `radius` around `center`; a non-uniform node scale uses its largest axis.
class SphereCollider : public Collider {
 public:
  float Radius() const { return radius; }
  void SetRadius(float r);
  ColliderShape Shape() const override;
  /// Scene-data fields: the shared ones plus "radius" (non-negative).
  static void Describe(TypeBuilder<SphereCollider>& b);

 private:
  float radius = 0.5f;
};
