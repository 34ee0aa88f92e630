#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/World.h"

/// Base of behaviours of which one instance per type T is reachable through `Instance()`.
/// When a second T is created while the registered one still exists, the newcomer disables
/// itself and removes itself from its node (the node stays) at the end of the frame; its
/// `OnSingletonCreated` never runs. T derives from BehaviourSingletons<T>.
template <class T>
class BehaviourSingletons : public Behaviour {
 public:
  /// The registered instance of T; empty before one is created and once it is destroyed
  /// (including when its world goes away).
  static Ref<T> Instance() { return instance_; }

  /// Registers this object, or removes it when another T is registered. Derived classes put
  /// their own creation work in `OnSingletonCreated`.
  void OnCreated() final {
    // One only marked for destruction is on its way out and no longer counts as live.
    T* current = instance_.IsLive() ? instance_.Get() : nullptr;
    if (current && current != static_cast<T*>(this)) {
      SetEnabled(false);
      GetWorld().Destroy(*this);
      return;
    }
    instance_ = Ref<T>(static_cast<T*>(this));
    OnSingletonCreated();
  }

 protected:
  BehaviourSingletons() = default;
  /// Creation hook of the registered instance.
  virtual void OnSingletonCreated() {}

 private:
  inline static Ref<T> instance_;
};
