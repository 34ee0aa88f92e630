#include "core/Math.h"

#include <cmath>

namespace {
// glm::angleAxis, without the sine and cosine of a zero angle (most turns leave two axes at
// zero): sin(±0) is ±0 and cos(±0) is 1 exactly, so the quaternion has the same bits.
Quat AxisTurn(float radians, const Vec3& axis) {
  const float half = radians * 0.5f;
  if (half == 0.0f) return Quat(1.0f, axis * half);
  return Quat(std::cos(half), axis * std::sin(half));
}
}  // namespace

namespace math {

Quat FromEulerDegrees(const Vec3& e) {
  const Vec3 r = glm::radians(e);
  const Quat qx = AxisTurn(r.x, Vec3(1, 0, 0));
  const Quat qy = AxisTurn(r.y, Vec3(0, 1, 0));
  const Quat qz = AxisTurn(r.z, Vec3(0, 0, 1));
  // Z first, then X, then Y: the order a runner's yaw/pitch/roll reads naturally in.
  return qy * qx * qz;
}

Vec3 ToEulerDegrees(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  const Mat4 m = glm::mat4_cast(q);
  // m = Ry * Rx * Rz; element [2][1] is -sin(x) in column-major (col 2? no: col 1, row 2).
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.9999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0.0f;
    return d;
  };
  return Vec3(wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z)));
}

}  // namespace math
