#include "core/slicing/Plane.h"

Plane Plane::InSpace(const Mat4& toWorld) const {
  // With x = A p + t: n.x + d = (A^T n).p + (n.t + d); planes transform by the transpose.
  const glm::dmat4 m(toWorld);
  const glm::dvec3 n(normal);
  const glm::dvec3 t(m[3]);
  const glm::dmat3 a(m);
  const glm::dvec3 ln = glm::transpose(a) * n;
  const double ld = glm::dot(n, t) + static_cast<double>(distance);
  const double len = glm::length(ln);
  if (!(len > 0.0) || !std::isfinite(len)) return Plane{Vec3(ln), static_cast<float>(ld)};
  return Plane{Vec3(ln / len), static_cast<float>(ld / len)};
}
