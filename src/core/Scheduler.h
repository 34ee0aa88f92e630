#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Object.h"
#include "core/Routine.h"

class Time;

/// Runs the routines and timed calls of one world. Every routine and timed call has a host
/// object; destroying or deactivating the host stops them, and so does marking it for
/// destruction (its waits are not resumed, its timed calls not made: it runs no hooks either). Owned by World.
/// A routine (or its WaitUntil predicate) that throws ends there, and a timed call that throws is
/// cancelled; either is reported to the error handler and the rest of the phase goes on.
class Scheduler {
 public:
  explicit Scheduler(const Time& clock);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Starts `routine` on `host`: its first step (up to its first wait) runs inside this call.
  /// Returns an empty handle when the routine already ended in that step.
  RoutineHandle Start(const Object& host, Routine routine);
  /// Stops one routine; its coroutine frame is destroyed (now, or right after its current step
  /// when it stops itself). Unknown or finished handles are ignored.
  void Stop(RoutineHandle handle);
  /// Stops every routine hosted on `host`.
  void StopAll(const Object& host);
  /// True while the routine runs (started, not finished, not stopped).
  bool IsRunning(RoutineHandle handle) const;
  /// Number of routines hosted on `host` that are running.
  std::size_t RunningCount(const Object& host) const;
  /// Number of running routines in the world.
  std::size_t RunningCount() const;

  /// Calls `fn` once `delay` seconds of game time from now, not before the next frame's timed-call
  /// phase; with `repeatRate` > 0 it then repeats every `repeatRate` seconds until cancelled.
  void Invoke(const Object& host, std::string name, float delay, std::function<void()> fn,
              float repeatRate = -1);
  /// Cancels the host's pending timed calls of that name (every one when `name` is empty).
  void CancelInvoke(const Object& host, const std::string& name = {});
  bool IsInvoking(const Object& host, const std::string& name) const;

  // Frame phases, called by World in its fixed order.
  void ResumeFrameWaits();   ///< NextFrame, Seconds and WaitUntil waits (after Update)
  void RunTimedCalls();      ///< timed calls that are due
  void ResumePhysicsWaits(); ///< after each fixed physics step
  void ResumeEndOfFrame();   ///< after rendering

  /// Receives what a routine, predicate or timed call threw: its host (nullptr once the host is
  /// gone), what threw ("a routine threw") and the exception. World sends it to the debug log.
  using ErrorHandler =
      std::function<void(const Object* host, const std::string& what, std::exception_ptr error)>;
  void SetErrorHandler(ErrorHandler handler) { onError_ = std::move(handler); }

  const Time& Clock() const { return clock_; }
  /// Frame phase counter used to keep a wait from resuming in the phase that set it.
  std::uint64_t PhysicsStepCount() const { return physicsSteps_; }

 private:
  struct Entry;
  struct TimedCall;
  /// Resumes, in entry order, the routines whose wait belongs to this phase and is over.
  void ResumeWhere(bool (*phaseWaits)(WaitKind));
  bool Ready(Entry& e);
  void Report(const Object* host, const std::string& what, std::exception_ptr error) const;
  void Resume(Entry& e);
  void Finish(Entry& e);
  void Compact();
  friend void routine_detail::SetWait(Routine::Handle, WaitKind, float, std::function<bool()>);

  const Time& clock_;
  ErrorHandler onError_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<TimedCall>> timed_;
  std::unordered_map<const Object*, int> hostCounts_;
  std::uint64_t lastId_ = 0;
  std::uint64_t physicsSteps_ = 0;
  std::uint64_t endOfFramePasses_ = 0;
  int resumeDepth_ = 0;
  bool needsCompact_ = false;
};
