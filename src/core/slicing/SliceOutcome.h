#pragma once
#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/slicing/MeshSlicer.h"

/// What became of one accepted cut, as the sliceable's finish hook and the request's callback
/// see it on the main thread.
struct SliceOutcome {
  /// True when the body was cut in two.
  bool sliced = false;
  /// The part behind the plane: the node that was cut. Empty unless `sliced`.
  Ref<SceneNode> outObjectNeg;
  /// The part in front of the plane: a copy of the cut node under the same parent. Empty
  /// unless `sliced`.
  Ref<SceneNode> outObjectPos;
  /// The request's id.
  int sliceId = 0;
  /// Why the cut did not happen (Sliced when it did).
  CutStatus status = CutStatus::Missed;
};
