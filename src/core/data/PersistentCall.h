#pragma once
#include <functional>
#include <string>

#include "core/Component.h"
#include "core/Ref.h"

/// A listener wired in scene data: a no-argument method (registered with `TypeBuilder::Method`)
/// of a component of the same file. JSON: `{"target": {"ref": "UI/Play#MenuHub"}, "method":
/// "Play"}`; without `#Type` the first component on the node whose type has that method is used.
/// Fields of type `std::vector<PersistentCall>` (or `SceneEvent<...>`) hold such lists.
struct PersistentCall {
  /// The component the method runs on; the call is skipped once it has been destroyed.
  Ref<Component> target;
  /// Registered method name, as written in the data.
  std::string method;
  /// The resolved method; empty for a call that was never resolved.
  std::function<void(Component&)> call;

  /// Runs the method when the target is alive; returns whether it ran.
  bool Invoke() const {
    Component* c = target.Get();
    if (!c || !call) return false;
    call(*c);
    return true;
  }
};
