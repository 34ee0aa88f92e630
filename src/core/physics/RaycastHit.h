#pragma once
#include "core/Math.h"

class Collider;

/// What a ray cast hit. `collider` points at a live collider when the cast returns and stays
/// valid until that collider is destroyed; keep a `Ref<Collider>` to hold on to it longer.
struct RaycastHit {
  Collider* collider = nullptr;
  /// World point of the hit and the surface normal there (unit length, against the ray).
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  /// Distance from the ray's origin to `point`, world units.
  float distance = 0.0f;
};
