#pragma once
#include <string>

#include <fmt/format.h>

#include "core/Math.h"

/// Value checks for `TypeBuilder::Field(name, member, check)`: each returns "" when the value
/// is acceptable, else the message of the load error.
namespace field_checks {
/// A number >= 0 (sizes, radii, masses, durations).
inline std::string NonNegative(float v) {
  return v >= 0 ? std::string() : fmt::format("expected a value >= 0, got {}", v);
}
inline std::string NonNegativeInt(int v) {
  return v >= 0 ? std::string() : fmt::format("expected a value >= 0, got {}", v);
}
/// Every component >= 0.
inline std::string NonNegativeVec(const Vec3& v) {
  return (v.x >= 0 && v.y >= 0 && v.z >= 0)
             ? std::string()
             : fmt::format("expected a size >= 0 on every axis, got [{}, {}, {}]", v.x, v.y, v.z);
}
}  // namespace field_checks
