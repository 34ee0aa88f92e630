#pragma once
#include <functional>

#include "core/slicing/Plane.h"
#include "core/slicing/SliceOutcome.h"

/// Called on the main thread once an accepted request has its outcome (after the finish hook).
using SliceCallback = std::function<void(const SliceOutcome&)>;

/// Something that can be asked to cut itself with a plane; the cut finishes in a later frame.
class AsyncSliceable {
 public:
  virtual ~AsyncSliceable() = default;
  /// Asks for a cut by `plane` (world space). A request whose `sliceId` is not 0 and equals the
  /// id of the last request this object accepted is ignored. `callback` may be empty.
  /// Main thread only.
  virtual void Slice(const Plane& plane, int sliceId, SliceCallback callback = {}) = 0;
};
