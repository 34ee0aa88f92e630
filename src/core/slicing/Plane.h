#pragma once
#include <cmath>

#include "core/Math.h"

/// Cutting plane: the points x with dot(normal, x) + distance == 0. `normal` is a unit vector
/// for planes made by `FromPointNormal`; the side it points to is the positive side.
struct Plane {
  Vec3 normal{1.0f, 0.0f, 0.0f};
  float distance = 0.0f;

  /// Plane through `point` with the direction of `normal` (normalised; a zero or non-finite
  /// normal is kept as given, so `IsValid` reports it).
  static Plane FromPointNormal(const Vec3& point, const Vec3& normal) {
    const double len = Length(normal);
    const Vec3 n = (std::isfinite(len) && len > 0.0) ? Vec3(glm::dvec3(normal) / len) : normal;
    return Plane{n, -glm::dot(n, point)};
  }
  /// Signed distance of a point (in units of |normal|): negative behind the plane.
  float SignedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
  /// True when the normal is finite and not zero and the distance is finite.
  bool IsValid() const { return HasValidNormal() && std::isfinite(distance); }
  /// True when the normal is finite and not zero (of any size a float holds).
  bool HasValidNormal() const {
    const double len = Length(normal);
    return std::isfinite(len) && len > 1e-12;
  }
  /// Length of a vector in double: its square overflows no float's range.
  static double Length(const Vec3& v) { return glm::length(glm::dvec3(v)); }
  /// The same plane in another space: `toWorld` maps that space's points to the space this
  /// plane is given in. The result has a unit normal.
  Plane InSpace(const Mat4& toWorld) const;
};
