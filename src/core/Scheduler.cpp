#include "core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Time.h"

struct Scheduler::Entry {
  std::uint64_t id = 0;
  const Object* host = nullptr;
  std::shared_ptr<ObjectLife> hostLife;
  Routine routine;
  bool running = false;
  bool stopRequested = false;
  bool dead = false;
  Routine::promise_type& Root() { return routine.GetHandle().promise(); }
};

struct Scheduler::TimedCall {
  const Object* host = nullptr;
  std::shared_ptr<ObjectLife> hostLife;
  std::string name;
  double due = 0;
  std::uint64_t frame = 0;
  float rate = -1;
  std::function<void()> fn;
  bool cancelled = false;
};

namespace {
/// Holds a counter raised for a scope, whatever way the scope is left.
struct DepthGuard {
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  int& depth;
};

// Time sums of float frame deltas drift by a few ulps; a wait of exactly k frames must still land.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace routine_detail {
void SetWait(Routine::Handle h, WaitKind kind, float seconds, std::function<bool()> until) {
  auto* root = h.promise().root;
  root->leaf = h;
  root->wait = kind;
  Scheduler* s = root->scheduler;
  const Time& clock = s->Clock();
  switch (kind) {
    case WaitKind::Physics:
      root->resumeFrame = s->physicsSteps_ + 1;
      break;
    case WaitKind::EndOfFrame:
      root->resumeFrame = s->endOfFramePasses_ + 1;
      break;
    default:
      root->resumeFrame = clock.FrameCount() + 1;
      break;
  }
  // A NaN wait would never compare as over; it counts as zero, as a NaN timed-call delay does.
  root->resumeAt = clock.TimeSinceStart() + (std::isnan(seconds) ? 0.0f : seconds);
  root->until = std::move(until);
}
}  // namespace routine_detail

Scheduler::Scheduler(const Time& clock) : clock_(clock) {}

Scheduler::~Scheduler() {
  // Frames are destroyed newest first so that a routine awaiting a child outlives it.
  auto dying = std::move(entries_);
  entries_.clear();
  while (!dying.empty()) dying.pop_back();
}

RoutineHandle Scheduler::Start(const Object& host, Routine routine) {
  if (!routine.Valid() || routine.Done()) return {};
  auto e = std::make_unique<Entry>();
  e->id = ++lastId_;
  e->host = &host;
  e->hostLife = host.Life();
  e->routine = std::move(routine);
  auto& p = e->Root();
  p.root = &p;
  p.scheduler = this;
  p.leaf = e->routine.GetHandle();
  Entry& ref = *e;
  ++hostCounts_[&host];
  entries_.push_back(std::move(e));
  const RoutineHandle handle{ref.id};
  Resume(ref);
  return handle;
}

void Scheduler::Report(const Object* host, const std::string& what, std::exception_ptr error) const {
  if (onError_) onError_(host, what + " threw", error);
}

void Scheduler::Resume(Entry& e) {
  auto& p = e.Root();
  p.wait = WaitKind::None;
  e.running = true;
  {
    DepthGuard depth(resumeDepth_);
    // One step of the chain may start a child or finish one (the leaf changes without a wait);
    // keep resuming the new leaf until the chain waits, ends or is stopped. A throw is caught
    // by the promise and ends the chain.
    do {
      p.leaf.resume();
    } while (p.wait == WaitKind::None && !p.done && !p.error && !e.stopRequested);
  }
  e.running = false;
  if (p.error) Report(e.hostLife->alive ? e.host : nullptr, "a routine", p.error);
  if (p.done || e.stopRequested) Finish(e);
}

void Scheduler::Finish(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  needsCompact_ = true;
  if (auto it = hostCounts_.find(e.host); it != hostCounts_.end() && --it->second <= 0)
    hostCounts_.erase(it);
  // Destroying the frame runs the routine's RAII cleanup, which may start or stop routines.
  Routine dying = std::move(e.routine);
  dying = Routine{};
}

void Scheduler::Stop(RoutineHandle handle) {
  if (!handle) return;
  for (auto& e : entries_) {
    if (e->id != handle.id) continue;
    if (e->dead) return;
    if (e->running)
      e->stopRequested = true;
    else
      Finish(*e);
    return;
  }
}

void Scheduler::StopAll(const Object& host) {
  if (!hostCounts_.contains(&host)) return;
  {
    // A frame's cleanup may stop other routines; no compaction until this walk is over.
    DepthGuard depth(resumeDepth_);
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
      Entry& e = *entries_[i];
      if (e.dead || e.host != &host) continue;
      if (e.running)
        e.stopRequested = true;
      else
        Finish(e);
    }
  }
  if (resumeDepth_ == 0) Compact();
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  if (!handle) return false;
  for (auto& e : entries_)
    if (e->id == handle.id) return !e->dead && !e->stopRequested;
  return false;
}

std::size_t Scheduler::RunningCount(const Object& host) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](auto& e) {
    return !e->dead && !e->stopRequested && e->host == &host;
  }));
}

std::size_t Scheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](auto& e) { return !e->dead && !e->stopRequested; }));
}

bool Scheduler::Ready(Entry& e) {
  auto& p = e.Root();
  switch (p.wait) {
    case WaitKind::Frame:
      return clock_.FrameCount() >= p.resumeFrame;
    case WaitKind::Seconds:
      return clock_.FrameCount() >= p.resumeFrame &&
             clock_.TimeSinceStart() + kTimeEpsilon >= p.resumeAt;
    case WaitKind::Until: {
      if (clock_.FrameCount() < p.resumeFrame) return false;
      if (!p.until) return true;
      // The predicate is a step of its routine: a stop it causes is carried out after it.
      bool ready = false;
      e.running = true;
      try {
        ready = p.until();
      } catch (...) {
        Report(e.hostLife->alive ? e.host : nullptr, "a WaitUntil predicate", std::current_exception());
        e.stopRequested = true;
      }
      e.running = false;
      if (e.stopRequested) {
        Finish(e);
        return false;
      }
      return ready;
    }
    case WaitKind::Physics:
      return physicsSteps_ >= p.resumeFrame;
    case WaitKind::EndOfFrame:
      return endOfFramePasses_ >= p.resumeFrame;
    case WaitKind::None:
      break;
  }
  return false;
}

void Scheduler::ResumeWhere(bool (*phaseWaits)(WaitKind)) {
  {
    DepthGuard depth(resumeDepth_);  // no compaction while this pass walks the entries
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Entry& e = *entries_[i];
      if (e.dead || e.running || !phaseWaits(e.Root().wait)) continue;
      // A host marked for destruction runs no hooks any more, and no routines either: it only
      // answers reads until the end of the frame frees it.
      if (!e.hostLife->alive || e.host->IsMarkedForDestruction()) {
        Finish(e);
        continue;
      }
      if (Ready(e) && !e.dead) Resume(e);
    }
  }
  if (resumeDepth_ == 0) Compact();
}

void Scheduler::ResumeFrameWaits() {
  // One pass in entry order; each entry is checked against its own wait kind.
  ResumeWhere([](WaitKind k) {
    return k == WaitKind::Frame || k == WaitKind::Seconds || k == WaitKind::Until;
  });
}

void Scheduler::ResumePhysicsWaits() {
  ++physicsSteps_;
  ResumeWhere([](WaitKind k) { return k == WaitKind::Physics; });
}

void Scheduler::ResumeEndOfFrame() {
  ++endOfFramePasses_;
  ResumeWhere([](WaitKind k) { return k == WaitKind::EndOfFrame; });
}

void Scheduler::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  std::erase_if(entries_, [](const auto& e) { return e->dead; });
}

void Scheduler::Invoke(const Object& host, std::string name, float delay, std::function<void()> fn,
                       float repeatRate) {
  auto t = std::make_unique<TimedCall>();
  t->host = &host;
  t->hostLife = host.Life();
  t->name = std::move(name);
  t->due = clock_.TimeSinceStart() + std::max(0.0f, delay);
  t->frame = clock_.FrameCount();
  t->rate = repeatRate;
  t->fn = std::move(fn);
  timed_.push_back(std::move(t));
}

void Scheduler::CancelInvoke(const Object& host, const std::string& name) {
  for (auto& t : timed_)
    if (t->host == &host && (name.empty() || t->name == name)) t->cancelled = true;
}

bool Scheduler::IsInvoking(const Object& host, const std::string& name) const {
  for (auto& t : timed_)
    if (!t->cancelled && t->hostLife->alive && t->host == &host && (name.empty() || t->name == name))
      return true;
  return false;
}

void Scheduler::RunTimedCalls() {
  const std::size_t n = timed_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TimedCall* t = timed_[i].get();
    if (t->cancelled) continue;
    if (!t->hostLife->alive || t->host->IsMarkedForDestruction()) {
      t->cancelled = true;
      continue;
    }
    if (clock_.FrameCount() <= t->frame || clock_.TimeSinceStart() + kTimeEpsilon < t->due) continue;
    if (t->rate > 0) {
      t->due += t->rate;
      t->frame = clock_.FrameCount();
    } else {
      t->cancelled = true;
    }
    auto fn = t->fn;  // the call may cancel or add timed calls
    try {
      fn();
    } catch (...) {
      t = timed_[i].get();  // calls added meanwhile may have moved the list, not this entry
      t->cancelled = true;  // a repeating call that threw does not come back
      Report(t->hostLife->alive ? t->host : nullptr, "timed call \"" + t->name + "\"",
             std::current_exception());
    }
  }
  std::erase_if(timed_, [](const auto& t) { return t->cancelled; });
}
