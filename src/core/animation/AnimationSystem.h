#pragma once
#include <vector>

#include "core/PhaseHook.h"
#include "core/Ref.h"

class Animator;
class ClipPlayer;
class World;

/// The world's animation step: every enabled clip player and animator is advanced in the
/// animation phase of the frame (by the scaled frame time), then every animator runs its IK
/// pass in the IK phase. Owned by World (`world.Animation()`); animators and clip players join
/// while enabled.
class AnimationSystem {
 public:
  /// Hooks itself into the world's animation and IK phases.
  explicit AnimationSystem(World& world);
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void Add(Animator& a);
  void Remove(Animator& a);
  void Add(ClipPlayer& p);
  void Remove(ClipPlayer& p);
  /// Number of enabled animators and clip players.
  std::size_t AnimatorCount() const { return animators_.size(); }
  std::size_t ClipPlayerCount() const { return players_.size(); }

 private:
  void AnimationPass();
  void IKPass();

  World& world_;
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<ClipPlayer>> players_;
  PhaseHook animationHook_, ikHook_;
};
