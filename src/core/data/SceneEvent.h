#pragma once
#include <memory>
#include <vector>

#include "core/Event.h"
#include "core/data/FieldCodec.h"
#include "core/data/PersistentCall.h"

/// An `Event` whose listeners may also be wired in scene data. As a described field it takes a
/// list of calls: `"onClick": [{"target": {"ref": "Menu#MenuHub"}, "method": "Play"}]`. Raising
/// it calls the wired methods first (they were present before any code subscribed), in data
/// order, then the code listeners in subscription order. Wired methods take no arguments; the
/// raise's arguments go only to code listeners.
template <class... Args>
class SceneEvent : public Event<Args...> {
 public:
  SceneEvent() = default;
  SceneEvent(const SceneEvent& o) : Event<Args...>(o), persistentCalls(o.persistentCalls) {}
  SceneEvent& operator=(const SceneEvent& o) {
    Event<Args...>::operator=(o);
    persistentCalls = o.persistentCalls;
    return *this;
  }
  ~SceneEvent() { *alive_ = false; }

  /// Calls wired in scene data (or added by code), in order.
  std::vector<PersistentCall> persistentCalls;

  /// Raises the event. A wired call that frees the event's owner ends the raise safely.
  void Invoke(Args... args) {
    if (!persistentCalls.empty()) {
      const auto alive = alive_;
      const auto calls = persistentCalls;  // a call may edit the list
      for (const auto& c : calls) {
        c.Invoke();
        if (!*alive) return;
      }
    }
    Event<Args...>::Invoke(args...);
  }
  /// Code listeners plus wired calls.
  std::size_t ListenerCount() const {
    return Event<Args...>::ListenerCount() + persistentCalls.size();
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// A scene event field reads a list of persistent calls.
template <class... Args>
struct FieldCodec<SceneEvent<Args...>> {
  static bool Decode(const nlohmann::json& j, SceneEvent<Args...>& out, const FieldContext& ctx,
                     FieldError& err) {
    return FieldCodec<std::vector<PersistentCall>>::Decode(j, out.persistentCalls, ctx, err);
  }
};
