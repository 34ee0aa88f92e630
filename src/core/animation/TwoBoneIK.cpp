#include "core/animation/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"

namespace {
constexpr float kEps = 1e-5f;

float AngleBetween(const Vec3& u, const Vec3& v) {
  return std::acos(std::clamp(glm::dot(glm::normalize(u), glm::normalize(v)), -1.0f, 1.0f));
}

// The shortest rotation taking direction `from` onto direction `to`.
Quat RotationBetween(const Vec3& from, const Vec3& to) {
  const Vec3 f = glm::normalize(from);
  const Vec3 t = glm::normalize(to);
  const float d = glm::dot(f, t);
  if (d > 1.0f - 1e-7f) return math::Identity();
  Vec3 axis = glm::cross(f, t);
  if (glm::length(axis) < kEps) {  // opposite: any axis at right angles
    axis = glm::cross(f, std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), glm::normalize(axis));
}
}  // namespace

void SolveTwoBoneIK(SceneNode& upper, SceneNode& lower, const SceneNode& end, const Vec3& target) {
  const Vec3 a = upper.Position();
  const Vec3 b = lower.Position();
  const Vec3 c = end.Position();
  const float lab = glm::length(b - a);
  const float lbc = glm::length(c - b);
  if (lab < kEps || lbc < kEps) return;
  const float lat = std::clamp(glm::length(target - a), std::fabs(lab - lbc) + kEps, lab + lbc - kEps);

  // Elbow: bend so that the shoulder-to-hand distance becomes the target's distance.
  const float current = AngleBetween(a - b, c - b);
  const float wanted =
      std::acos(std::clamp((lab * lab + lbc * lbc - lat * lat) / (2 * lab * lbc), -1.0f, 1.0f));
  Vec3 axis = glm::cross(a - b, c - b);
  if (glm::length(axis) < kEps * lab * lbc) axis = lower.Right();  // straight: bend the usual way (hand forward)
  axis = glm::normalize(axis);
  lower.SetRotation(glm::angleAxis(wanted - current, axis) * lower.Rotation());

  // Shoulder: swing the chain so that the hand lies on the line to the target.
  const Vec3 toTarget = target - a;
  if (glm::length(toTarget) < kEps) return;
  upper.SetRotation(RotationBetween(end.Position() - a, toTarget) * upper.Rotation());
}
