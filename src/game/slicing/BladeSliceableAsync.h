#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/slicing/NodeCopier.h"

class AsyncSliceable;
class Blade;

/// The sliceable trigger: sits on a cuttable body's node (or below it) and turns a blade that
/// enters its trigger into a cut request, one frame later, with a vertical plane through the
/// blade's line and a fresh slice id. Copies of the body carry their own trigger, which links to
/// its own body on its first frame.
class BladeSliceableAsync : public Behaviour, public CopyableComponent {
 public:
  /// The sliceable this trigger feeds (nearest on this node or an ancestor, found on the first
  /// frame), or nullptr.
  AsyncSliceable* Sliceable() const { return sliceableAsync.Get(); }
  /// The point of `blade`'s cutting line nearest to this node's world position.
  Vec3 GetCollisionPoint(const Blade& blade) const;

  void OnFirstFrame() override;
  void OnTriggerEnter(Collider& other) override;
  std::unique_ptr<Component> CopyComponent() const override;

 private:
  Routine Slice(Ref<Blade> blade);
  Ref<AsyncSliceable> sliceableAsync;
};
