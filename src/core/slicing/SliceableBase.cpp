#include "core/slicing/SliceableBase.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/physics/Collider.h"
#include "core/services/DebugLog.h"
#include "core/services/Services.h"
#include "core/slicing/NodeCopier.h"
#include "core/slicing/SliceWorkerPool.h"

/// Finished tickets, posted by workers and taken by the body on the main thread. Shared with
/// the jobs in flight, so it outlives a body destroyed meanwhile.
struct SliceInbox {
  std::mutex mutex;
  std::condition_variable posted;
  std::vector<std::uint64_t> done;
};

/// One accepted request, main-thread state only: the worker shares nothing but the cutter, so
/// the callback and whatever it captured are always destroyed on the main thread, also when
/// the body dies while its cut is in flight.
struct SliceJob {
  std::uint64_t ticket = 0;
  int id = 0;
  Plane plane;
  std::uint64_t frame = 0;  // frame of the request
  SliceCallback callback;
  std::shared_ptr<ColliderCutter> cutter;  // empty for a request refused at once
  CutStatus refusal = CutStatus::BadPlane;  // why, for those
  int retries = 0;
};

SliceableBase::SliceableBase() : inbox_(std::make_shared<SliceInbox>()) {}
SliceableBase::~SliceableBase() = default;

std::vector<Collider*> SliceableBase::ActiveColliders() const {
  std::vector<Collider*> all;
  Node().GetComponentsInChildren<Collider>(all);
  std::erase_if(all, [](const Collider* c) { return !c->IsActiveAndEnabled(); });
  return all;
}

std::optional<SliceRequest> SliceableBase::PrepareData(const Plane& plane) {
  return SliceRequest{ColliderCutter(Node(), plane, ActiveColliders()), plane};
}

void SliceableBase::Slice(const Plane& plane, int sliceId, SliceCallback callback) {
  if (sliceId != 0 && sliceId == lastSliceId_) return;
  auto job = std::make_shared<SliceJob>();
  job->ticket = nextTicket_++;
  job->id = sliceId;
  job->plane = plane;
  job->frame = GetWorld().GetTime().FrameCount();
  job->callback = std::move(callback);
  if (!plane.IsValid()) {
    job->refusal = PlaneStatus(plane);
    pending_.push_back(std::move(job));
    return;
  }
  std::optional<SliceRequest> request = PrepareData(plane);
  if (!request) return;
  lastSliceId_ = sliceId;
  if (!request->cutter.CanCut()) {
    // The body holds something the service cannot cut: the request is dropped.
    GetWorld().GetServices().Log().Warning("slice dropped: " + request->cutter.Problem(), this);
    return;
  }
  job->cutter = std::make_shared<ColliderCutter>(std::move(request->cutter));
  job->plane = request->plane;
  Submit(job);
  pending_.push_back(std::move(job));
}

void SliceableBase::Submit(std::shared_ptr<SliceJob> job) {
  if (!job->cutter) return;
  // The worker sees the job's cutter (plain mesh copies) and the inbox, nothing of the scene.
  GetWorld().SlicePool().Submit([cutter = job->cutter, ticket = job->ticket, inbox = inbox_] {
    cutter->RunGuarded();
    {
      std::lock_guard<std::mutex> lock(inbox->mutex);
      inbox->done.push_back(ticket);
    }
    inbox->posted.notify_all();
  });
}

void SliceableBase::Update() {
  const std::uint64_t frame = GetWorld().GetTime().FrameCount();
  const Ref<SliceableBase> self(this);
  while (!pending_.empty() && pending_.front()->frame < frame) {
    std::shared_ptr<SliceJob> job = pending_.front();
    if (job->cutter) {
      std::unique_lock<std::mutex> lock(inbox_->mutex);
      inbox_->posted.wait(lock, [&] { return std::find(inbox_->done.begin(), inbox_->done.end(), job->ticket) != inbox_->done.end(); });
      std::erase(inbox_->done, job->ticket);
    }
    pending_.pop_front();
    Finish(*job);
    if (!self) return;
  }
}

void SliceableBase::Finish(SliceJob& job) {
  SliceOutcome outcome;
  outcome.sliceId = job.id;
  if (!job.cutter) {
    outcome.status = job.refusal;
    GetWorld().GetServices().Log().Warning(std::string("slice refused: ") + ToString(job.refusal), this);
  } else {
    outcome.status = job.cutter->Status();
    if (outcome.status == CutStatus::Sliced && !job.cutter->IsCurrent(Node())) {
      // Another cut changed the body meanwhile: cut what the body is now, from a fresh request.
      std::optional<SliceRequest> again = job.retries < 4 ? PrepareData(job.plane) : std::nullopt;
      if (again && again->cutter.CanCut()) {
        auto retry = std::make_shared<SliceJob>();
        retry->ticket = nextTicket_++;
        retry->id = job.id;
        retry->plane = again->plane;
        retry->frame = GetWorld().GetTime().FrameCount();
        retry->callback = std::move(job.callback);
        retry->retries = job.retries + 1;
        retry->cutter = std::make_shared<ColliderCutter>(std::move(again->cutter));
        Submit(retry);
        pending_.push_back(std::move(retry));
        return;
      }
      outcome.status = CutStatus::Missed;
    } else if (outcome.status != CutStatus::Sliced && outcome.status != CutStatus::Missed) {
      std::string why = ToString(outcome.status);
      if (outcome.status == CutStatus::Faulted) why += ": " + job.cutter->Problem();
      GetWorld().GetServices().Log().Warning("slice refused: " + why, this);
    }
  }
  if (outcome.status == CutStatus::Sliced) {
    SceneNode& node = Node();
    SceneNode& copy = NodeCopier::CopyInactive(node, node.Parent());
    job.cutter->Apply(node, copy);
    copy.SetActive(node.ActiveSelf());
    outcome.sliced = true;
    outcome.outObjectNeg = Ref<SceneNode>(node);
    outcome.outObjectPos = Ref<SceneNode>(copy);
  }
  const Ref<SliceableBase> self(this);
  OnSliceFinished(outcome);
  if (job.callback && self) job.callback(outcome);
}
