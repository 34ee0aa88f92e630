#pragma once
#include "core/Behaviour.h"

template <class T>
class TypeBuilder;

/// Destroys its own node `sec` seconds of game time after each time it is enabled.
class AutoDestroy : public Behaviour {
 public:
  static void Describe(TypeBuilder<AutoDestroy>& b);

  /// Seconds from enabling to destruction (0 or less: at the end of the current frame).
  float sec = 1;

 protected:
  void OnEnable() override;
};
