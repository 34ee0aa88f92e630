#pragma once
// Vector kinds shared by the engine layer and the game: thin aliases over GLM.
#include <bit>
#include <climits>
#include <cstdint>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// RGBA colour, each channel 0..1 (r, g, b, a).
using Color = glm::vec4;

namespace math {
/// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last).
Quat FromEulerDegrees(const Vec3& eulerDeg);
/// FromEulerDegrees of the angles asked for last, worked out again only when they change: a
/// spin by speed × frame time asks for the same turn frame after frame. Angles count as the
/// same only with the same bits (so -0 is not 0), which keeps the result exact.
class EulerTurnCache {
 public:
  const Quat& Of(const Vec3& eulerDeg) {
    if (!valid_ || !SameBits(eulerDeg, angles_)) {
      angles_ = eulerDeg;
      turn_ = FromEulerDegrees(eulerDeg);
      valid_ = true;
    }
    return turn_;
  }

 private:
  static bool SameBits(const Vec3& a, const Vec3& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
  }
  Vec3 angles_{0.0f};
  Quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
  bool valid_ = false;
};
/// Euler angles in degrees (each 0..360) of a rotation, inverse of FromEulerDegrees.
Vec3 ToEulerDegrees(const Quat& q);
/// Identity rotation.
inline Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
/// a + b, held at the int range instead of overflowing (counters such as levels and coins).
inline int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}
}  // namespace math
