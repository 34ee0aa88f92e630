#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/Behaviour.h"
#include "core/slicing/AsyncSliceable.h"
#include "core/slicing/SliceRequest.h"

class Collider;
struct SliceInbox;
struct SliceJob;

/// Base of bodies that the slicing service cuts. `Slice` calls `PrepareData` at once; an
/// accepted request is cut on the world's worker pool from copies of the body's meshes, and in
/// this behaviour's `Update` of a later frame (the first one after the request; it waits for
/// the worker if need be, so runs stay reproducible) the node that was cut becomes the negative
/// part, a copy of it under the same parent the positive part, and `OnSliceFinished` runs,
/// then the request's callback. A body destroyed while its cut is in flight gets neither.
/// Bad input (a zero or non-finite plane normal, a mesh that is not closed or has NaN or
/// infinite coordinates) is refused with one warning in the debug log and an outcome with
/// `sliced` false; the body is left unchanged. Main thread only.
class SliceableBase : public Behaviour, public AsyncSliceable {
 public:
  SliceableBase();
  ~SliceableBase() override;

  void Slice(const Plane& plane, int sliceId, SliceCallback callback = {}) override;
  /// Id of the last request this body accepted (0 before any).
  int LastSliceId() const { return lastSliceId_; }
  /// Accepted requests whose outcome has not been delivered yet.
  std::size_t CutsInFlight() const { return pending_.size(); }

 protected:
  /// Main thread, inside `Slice`: the request to run, or none to drop it (nothing else then
  /// happens). The default cuts the node's meshes and the colliders of `ActiveColliders`.
  virtual std::optional<SliceRequest> PrepareData(const Plane& plane);
  /// Main thread, during `Update`: the outcome of an accepted request.
  virtual void OnSliceFinished(const SliceOutcome& outcome) { (void)outcome; }
  /// The colliders of this node and its descendants that are active in the scene.
  std::vector<Collider*> ActiveColliders() const;
  /// Gives a copy of this body (the other part of a cut) this body's request history.
  void CopySliceStateTo(SliceableBase& copy) const { copy.lastSliceId_ = lastSliceId_; }

  /// Delivers finished cuts. Subclasses that override it call this first.
  void Update() override;

 private:
  void Submit(std::shared_ptr<SliceJob> job);
  void Finish(SliceJob& job);

  int lastSliceId_ = 0;
  std::uint64_t nextTicket_ = 1;
  std::shared_ptr<SliceInbox> inbox_;
  std::deque<std::shared_ptr<SliceJob>> pending_;
};
