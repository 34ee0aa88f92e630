#pragma once
// Vector kinds shared by the engine layer and the game: thin aliases over GLM.
#include <climits>
#include <cstdint>
#include <cstring>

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
/// Euler angles in degrees (each 0..360) of a rotation, inverse of FromEulerDegrees.
Vec3 ToEulerDegrees(const Quat& q);
/// `Fn` of the argument asked for last, worked out again only when the argument changes.
/// Arguments count as the same only with the same bits (so -0 is not 0, and a NaN matches its
/// own bits), which keeps the result exact.
template <class In, class Out, Out (*Fn)(const In&)>
class LastResultCache {
 public:
  const Out& Of(const In& in) {
    if (!valid_ || !SameBits(in, in_)) {
      in_ = in;
      out_ = Fn(in);
      valid_ = true;
    }
    return out_;
  }

 private:
  // Compared as bytes: GLM's vectors and quaternions are plain floats without padding.
  static bool SameBits(const In& a, const In& b) { return std::memcmp(&a, &b, sizeof(In)) == 0; }
  In in_{};
  Out out_{};
  bool valid_ = false;
};
/// A spin by speed × frame time asks for the same turn frame after frame.
using EulerTurnCache = LastResultCache<Vec3, Quat, FromEulerDegrees>;
/// A node that settled keeps the same rotation frame after frame.
using EulerAnglesCache = LastResultCache<Quat, Vec3, ToEulerDegrees>;
/// Identity rotation.
inline Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
/// a + b, held at the int range instead of overflowing (counters such as levels and coins).
inline int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}
}  // namespace math
