#pragma once
#include <cassert>
#include <memory>
#include <type_traits>

#include "core/Object.h"

/// Weak handle to an engine object (or to an interface implemented by one). Reads empty once
/// the object is destroyed; an object only marked for destruction still answers. Copyable,
/// cheap, never owns.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  /// Handle to an Object-derived instance (nullptr gives an empty handle).
  template <class U>
    requires std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>
  Ref(U* p) : ptr_(p), life_(p ? p->Life() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>
  Ref(U& p) : ptr_(&p), life_(p.Life()) {}
  /// Handle to an interface `p` of an object whose liveness cell is `life`.
  Ref(T* p, std::shared_ptr<ObjectLife> life) : ptr_(p), life_(p ? std::move(life) : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : ptr_(o.Get()), life_(o.Get() ? o.Life() : nullptr) {}

  /// The object, or nullptr once it has been destroyed (or when never set).
  T* Get() const noexcept { return (life_ && life_->alive) ? ptr_ : nullptr; }
  explicit operator bool() const noexcept { return Get() != nullptr; }
  /// Dereferencing an empty handle is a programming error (asserted in debug builds).
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing an empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  /// True when the object exists and is not marked for destruction.
  bool IsLive() const noexcept {
    T* p = Get();
    if (!p) return false;
    if constexpr (std::is_base_of_v<Object, T>) {
      return !p->IsMarkedForDestruction();
    } else {
      return true;  // an interface handle only knows whether its object exists
    }
  }
  void Reset() noexcept {
    ptr_ = nullptr;
    life_.reset();
  }
  const std::shared_ptr<ObjectLife>& Life() const noexcept { return life_; }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) noexcept { return a.Get() == b; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::shared_ptr<ObjectLife> life_;
};

/// Handle cast down the class tree; empty when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  if (auto* p = dynamic_cast<U*>(r.Get())) return Ref<U>(p, r.Life());
  return {};
}
