#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/Object.h"

namespace event_detail {
/// Logs what a listener threw in the debug log of the listener's world, with the listener as
/// context. Returns false when the listener is not a component (the raiser then gets the throw).
bool ReportListenerError(const Object* listener, std::exception_ptr error);
/// One exception that stands for several listeners' throws (their messages joined).
std::exception_ptr JoinErrors(const std::vector<std::exception_ptr>& errors);
}  // namespace event_detail

/// Identifies one subscription made with a plain callable.
struct EventToken {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(EventToken, EventToken) = default;
};

/// Multicast callback list. Listeners are called in subscription order. A raise works on the
/// list as it was when the raise began: a listener added meanwhile is first called by the next
/// raise, and one removed meanwhile is still called by this one.
/// Listeners given as object + member function are identified by that pair; when the object is
/// an engine `Object`, a destroyed listener is skipped and dropped instead of being called.
/// A listener that throws does not keep the others from being called: a component's throw is
/// logged in its world's debug log; a plain callable's is rethrown to the raiser once every
/// listener has been called (several of them as one exception with the messages joined).
template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  Event() = default;
  /// A copy has the same listeners (its own records of them: unsubscribing on one list leaves
  /// the other alone) and a liveness of its own.
  Event(const Event& o) : listeners_(CopyListeners(o.listeners_)), lastToken_(o.lastToken_) {}
  Event& operator=(const Event& o) {
    if (this != &o) {
      listeners_ = CopyListeners(o.listeners_);
      lastToken_ = o.lastToken_;
    }
    return *this;
  }
  ~Event() { *alive_ = false; }

  /// Adds a plain callable; the token unsubscribes it.
  EventToken Subscribe(Fn fn) {
    auto l = std::make_shared<Listener>();
    l->fn = std::move(fn);
    l->token = EventToken{++lastToken_};
    listeners_.push_back(l);
    return l->token;
  }
  /// Adds obj->method as a listener.
  template <class T, class R>
  void Subscribe(T* obj, R (T::*method)(Args...)) {
    auto l = std::make_shared<Listener>();
    l->fn = [obj, method](Args... a) { (obj->*method)(a...); };
    l->obj = obj;
    l->method = MethodKey(method);
    if constexpr (std::is_base_of_v<Object, T>) {
      l->life = obj->Life();
      l->object = obj;
    }
    listeners_.push_back(l);
  }
  /// Removes the subscription made with this token; unknown tokens are ignored.
  void Unsubscribe(EventToken t) {
    Remove([&](const Listener& l) { return l.token == t && t.id != 0; });
  }
  /// Removes the last subscription of obj->method; removing an absent listener does nothing.
  template <class T, class R>
  void Unsubscribe(T* obj, R (T::*method)(Args...)) {
    const auto key = MethodKey(method);
    Remove([&](const Listener& l) { return l.obj == obj && l.method == key; });
  }
  /// Calls every listener present now, in subscription order.
  void Invoke(Args... args) {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    // A listener may free the object that owns this event; the raise then stops right there.
    const auto alive = alive_;
    bool pruned = false;
    std::vector<std::exception_ptr> unreported;
    for (auto& l : snapshot) {
      if (l->life && !l->life->alive) {
        l->removed = true;
        pruned = true;
        continue;
      }
      try {
        l->fn(args...);
      } catch (...) {
        auto error = std::current_exception();
        if (!event_detail::ReportListenerError(l->object, error)) unreported.push_back(error);
      }
      if (!*alive) break;
    }
    if (pruned && *alive) std::erase_if(listeners_, [](const auto& l) { return l->removed; });
    if (unreported.size() == 1) std::rethrow_exception(unreported.front());
    if (!unreported.empty()) std::rethrow_exception(event_detail::JoinErrors(unreported));
  }
  std::size_t ListenerCount() const { return listeners_.size(); }
  void Clear() {
    for (auto& l : listeners_) l->removed = true;
    listeners_.clear();
  }

 private:
  using Key = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Listener {
    Fn fn;
    EventToken token;
    const void* obj = nullptr;
    Key method{};
    std::shared_ptr<ObjectLife> life;
    const Object* object = nullptr;  ///< set when the listener is an engine object
    bool removed = false;
  };
  static std::vector<std::shared_ptr<Listener>> CopyListeners(
      const std::vector<std::shared_ptr<Listener>>& from) {
    std::vector<std::shared_ptr<Listener>> out;
    out.reserve(from.size());
    for (auto& l : from) out.push_back(std::make_shared<Listener>(*l));
    return out;
  }
  template <class M>
  static Key MethodKey(M m) {
    static_assert(sizeof(M) <= sizeof(Key));
    Key k{};
    std::memcpy(k.data(), &m, sizeof(M));
    return k;
  }
  template <class Pred>
  void Remove(Pred pred) {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
      if (pred(**it)) {
        (*it)->removed = true;
        listeners_.erase(std::next(it).base());
        return;
      }
    }
  }
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::uint64_t lastToken_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
