#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"

class Collider;
class RollerController;
template <class T>
class TypeBuilder;

/// A spinning widening pickup on the track: the first time the roller ("Roller" tag) enters
/// its trigger, the roller grows one step and changes colour, and the pickup is destroyed.
class BonusRoller : public Behaviour {
 public:
  static void Describe(TypeBuilder<BonusRoller>& b);

  void Update() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Ref<RollerController> roller;
  Vec3 rollDirection{0.0f};
  float rollSpeed = 200;
  bool used_ = false;
  math::EulerTurnCache turn_;  // the frame's spin, the same while the frame time is
};
