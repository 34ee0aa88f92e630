#pragma once
#include "core/slicing/ColliderCutter.h"
#include "core/slicing/Plane.h"

/// A cut that a sliceable's `PrepareData` accepted: what to cut and the plane (world space).
struct SliceRequest {
  ColliderCutter cutter;
  Plane plane;
};
