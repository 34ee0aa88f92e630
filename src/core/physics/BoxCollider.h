#pragma once
#include "core/physics/Collider.h"

/// Box collider: `size` along the node's local axes, centred on `center`.
class BoxCollider : public Collider {
 public:
  const Vec3& Size() const { return size; }
  /// Full size in local units; negative components are taken as their absolute value.
  void SetSize(const Vec3& s);
  ColliderShape Shape() const override;
  /// Scene-data fields: the shared ones plus "size" (non-negative).
  static void Describe(TypeBuilder<BoxCollider>& b);

 private:
  Vec3 size{1.0f};
};
