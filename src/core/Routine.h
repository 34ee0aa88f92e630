#pragma once
#include "core/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class Scheduler;
class Routine;
namespace routine_detail {
struct WaitAwaiter;
struct ChildAwaiter;
}  // namespace routine_detail

/// Waits a routine can `co_await`. Each resumes inside the frame phase named here.
/// Resume after the next frame's `Update` (never in the frame that asked).
struct NextFrame {};
/// Resume after rendering, in the end-of-frame phase of this frame (the next one when asked there).
struct EndOfFrame {};
/// Resume after the next fixed physics step.
struct NextPhysicsStep {};
/// Resume in the routine phase of the first later frame at which `seconds` of scaled game time
/// have passed since the wait began; zero or less (or NaN) still waits for the next frame.
struct Seconds {
  float seconds = 0;
};
/// Resume in the routine phase of the first later frame on which `predicate` returns true. The
/// predicate runs as part of its routine: if it stops the routine (or deactivates or destroys the
/// host) the routine ends there, and if it throws the routine ends with the error logged.
///
/// GCC 12 destroys a closure built inside a `co_await` operand twice when it owns anything (a
/// captured string or shared_ptr), so a predicate built in place may capture only trivially
/// destructible values (pointers, references, `this`, numbers):
///     co_await WaitUntil{[this] { return ready_; }};
/// A predicate that owns something is named first, then awaited (it is copied):
///     auto done = [op = std::move(op)] { return op->IsDone(); };
///     co_await WaitUntil{done};
/// Building an owning predicate in place is refused at compile time.
class WaitUntil {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, WaitUntil> &&
             std::is_invocable_r_v<bool, std::remove_cvref_t<F>&>)
  WaitUntil(F&& predicate) : predicate_(std::forward<F>(predicate)) {
    static_assert(std::is_lvalue_reference_v<F> ||
                      std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "WaitUntil: a predicate that owns something must be named before co_await "
                  "(auto ready = [...] {...}; co_await WaitUntil{ready};)");
  }
  WaitUntil(const WaitUntil&) = default;
  WaitUntil(WaitUntil&&) noexcept = default;
  WaitUntil& operator=(const WaitUntil&) = default;
  WaitUntil& operator=(WaitUntil&&) noexcept = default;

  /// The predicate (moved out when the wait begins).
  std::function<bool()>& Predicate() { return predicate_; }

 private:
  std::function<bool()> predicate_;
};

enum class WaitKind { None, Frame, Seconds, EndOfFrame, Physics, Until };

/// A resumable routine: a C++20 coroutine returning `Routine`. It does nothing until a
/// behaviour starts it (`Behaviour::StartRoutine`, which runs its first step at once) or another
/// routine awaits it (`co_await Child();` runs the child to its end, waits included, as part of
/// the awaiting routine). Move-only; destroying it destroys the coroutine frame and whatever
/// routine it is awaiting, so RAII locals are cleaned up when a routine is stopped.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    promise_type* root = this;  ///< outermost routine of the await chain
    Handle parent;              ///< routine awaiting this one, if any
    // Set on the root only:
    Handle leaf;  ///< innermost suspended routine, the one to resume
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;           ///< game time for Seconds
    std::uint64_t resumeFrame = 0; ///< first frame allowed to resume
    std::function<bool()> until;
    bool done = false;
    std::exception_ptr error;  ///< what ended the chain, when a routine of it threw
    Scheduler* scheduler = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // No awaiter hands a handle back from await_suspend (that needs guaranteed tail calls,
    // which some WebAssembly engines lack): a finished child makes its parent the leaf again
    // and the scheduler's resume loop carries on with it.
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(Handle h) noexcept {
        auto& p = h.promise();
        if (p.parent && !p.root->error)
          p.root->leaf = p.parent;
        else
          p.root->done = true;  // finished, or a routine of the chain threw: the chain ends
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    /// A throw ends the whole await chain; the scheduler logs it and stops the routine.
    void unhandled_exception() noexcept { root->error = std::current_exception(); }

    // Waits.
    routine_detail::WaitAwaiter await_transform(NextFrame);
    routine_detail::WaitAwaiter await_transform(EndOfFrame);
    routine_detail::WaitAwaiter await_transform(NextPhysicsStep);
    routine_detail::WaitAwaiter await_transform(Seconds s);
    routine_detail::WaitAwaiter await_transform(WaitUntil w);
    routine_detail::ChildAwaiter await_transform(Routine&& child);
    routine_detail::ChildAwaiter await_transform(Routine& child);
    /// Any other awaitable whose await_suspend takes a Routine::Handle passes through; one that
    /// suspends must record a wait (`routine_detail::SetWait`), else it is resumed again at once.
    template <class A>
    A&& await_transform(A&& a) {
      return std::forward<A>(a);
    }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  /// True when this object holds a coroutine.
  bool Valid() const { return static_cast<bool>(h_); }
  /// True once the coroutine has run to its end.
  bool Done() const { return h_ && h_.done(); }
  Handle GetHandle() const { return h_; }

 private:
  explicit Routine(Handle h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace routine_detail {
/// Records a wait on the root of `h`'s chain (defined with the scheduler, which knows the clock).
void SetWait(Routine::Handle h, WaitKind kind, float seconds, std::function<bool()> until);

struct WaitAwaiter {
  explicit WaitAwaiter(WaitKind k, float s = 0, std::function<bool()> u = {})
      : kind(k), seconds(s), until(std::move(u)) {}
  WaitKind kind;
  float seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { SetWait(h, kind, seconds, std::move(until)); }
  void await_resume() const noexcept {}
};

struct ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.Valid() || child.Done(); }
  // The child becomes the leaf; the scheduler's resume loop runs its first step right away.
  void await_suspend(Routine::Handle parent) {
    auto& cp = child.GetHandle().promise();
    cp.parent = parent;
    cp.root = parent.promise().root;
    cp.root->leaf = child.GetHandle();
  }
  void await_resume() const noexcept {}
};
}  // namespace routine_detail

inline routine_detail::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  return routine_detail::WaitAwaiter(WaitKind::Frame);
}
inline routine_detail::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
  return routine_detail::WaitAwaiter(WaitKind::EndOfFrame);
}
inline routine_detail::WaitAwaiter Routine::promise_type::await_transform(NextPhysicsStep) {
  return routine_detail::WaitAwaiter(WaitKind::Physics);
}
inline routine_detail::WaitAwaiter Routine::promise_type::await_transform(Seconds s) {
  return routine_detail::WaitAwaiter(WaitKind::Seconds, s.seconds);
}
inline routine_detail::WaitAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  return routine_detail::WaitAwaiter(WaitKind::Until, 0, std::move(w.Predicate()));
}
inline routine_detail::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
  return routine_detail::ChildAwaiter{std::move(child)};
}
inline routine_detail::ChildAwaiter Routine::promise_type::await_transform(Routine& child) {
  return routine_detail::ChildAwaiter{std::move(child)};
}

/// Identifies one running routine on its scheduler; empty when default-constructed.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};
