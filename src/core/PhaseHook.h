#pragma once
#include <cstdint>

class World;

/// Points in the frame where engine systems (physics, UI, animation, camera rig, renderer,
/// scene loading) plug in. Listed in frame order.
enum class FramePhase {
  Input,        ///< 1: input poll (UI pointer events follow, after the first frames)
  Physics,      ///< 3: once per fixed step, after FixedUpdate (step + contact dispatch)
  Animation,    ///< 5: animation pass
  IK,           ///< 5: IK pass (OnAnimatorIK)
  CameraRig,    ///< 6: after LateUpdate
  Render,       ///< 7: scene, then UI overlay
  SceneLoading, ///< 9: after deferred destructions; asynchronous scene operations advance
};

/// Keeps one frame phase hook registered for as long as it lives (move-only). Whoever owns
/// what the hook captures holds it, so the hook goes with its owner. Must not outlive its world.
class [[nodiscard]] PhaseHook {
 public:
  PhaseHook() = default;
  PhaseHook(PhaseHook&& other) noexcept;
  PhaseHook& operator=(PhaseHook&& other) noexcept;
  PhaseHook(const PhaseHook&) = delete;
  PhaseHook& operator=(const PhaseHook&) = delete;
  ~PhaseHook() { Remove(); }
  /// Unregisters the hook now (nothing when already done). Safe from inside any hook, this one
  /// included: the phase's current run goes on with the hooks after it.
  void Remove();
  bool Active() const { return world_ != nullptr; }

 private:
  friend class World;
  PhaseHook(World& world, FramePhase phase, std::uint64_t id) : world_(&world), phase_(phase), id_(id) {}
  World* world_ = nullptr;
  FramePhase phase_ = FramePhase::Input;
  std::uint64_t id_ = 0;
};
