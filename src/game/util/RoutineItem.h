#pragma once
#include <functional>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/Routine.h"

/// Handle over one routine run by a host behaviour. A plain object owned by whoever keeps it;
/// the host's scheduler keeps the running routine alive on its own, so dropping the handle does
/// not stop it.
///
/// `routine` is a factory that makes a fresh routine body: a coroutine body runs only once, so
/// each `Start` asks the factory for a new one. That is what lets a copy (or a chain step) run
/// the same routine again.
class RoutineItem {
 public:
  using RoutineFactory = std::function<Routine()>;

  /// The behaviour whose scheduler runs the routine (empty once it is destroyed).
  Ref<Behaviour> host;
  /// Given by the scheduler when started; empty before, and kept after the routine ends.
  RoutineHandle handle;
  /// Makes the routine body to run.
  RoutineFactory routine;

  RoutineItem() = default;
  /// Keeps host and routine; starts at once when `start` is set.
  RoutineItem(Behaviour& host, RoutineFactory routine, bool start);
  /// Copies host and routine but not the handle: the copy has not been started.
  RoutineItem(const RoutineItem& other);
  RoutineItem& operator=(const RoutineItem& other);
  RoutineItem(RoutineItem&&) = default;
  RoutineItem& operator=(RoutineItem&&) = default;
  virtual ~RoutineItem() = default;

  /// Runs a fresh body of `routine` on the host (its first step inside this call) and stores the
  /// handle. Does nothing when the host is gone; an inactive host gives an empty handle.
  virtual void Start();
  /// Stops the routine named by `handle`, if there is one; the handle is kept.
  void Stop() const;
  RoutineHandle Handle() const { return handle; }
  /// True while the routine named by `handle` runs on its host.
  bool IsRunning() const;
};
