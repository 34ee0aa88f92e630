#pragma once
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "core/Math.h"

// Conversions between our math types and the physics engine's. Physics adapter only.
inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
