#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/camera/CameraState.h"

template <class T>
class TypeBuilder;
class SceneNode;
class Component;
class CameraRigExtension;

/// The body stage of a rig: keeps the camera at the follow target plus an offset.
struct CameraTransposer {
  /// World-space offset from the follow target to the camera, world units.
  Vec3 FollowOffset{0.0f, 5.0f, -10.0f};
  /// Seconds the camera takes to catch up with the target on each world axis (to 1 %);
  /// 0 follows rigidly.
  Vec3 Damping{1.0f, 1.0f, 1.0f};
};

/// The aim stage of a rig: turns the camera towards the look-at target plus an offset.
struct CameraComposer {
  /// World-space offset from the look-at target to the point aimed at, world units.
  Vec3 TrackedObjectOffset{0.0f};
  /// Seconds the camera takes to turn towards the aim point (to 1 %); 0 turns at once.
  float Damping = 0.0f;
};

/// A camera rig: each frame, in the camera-rig phase after LateUpdate, the live rig of highest
/// priority (the most recently enabled among equals) computes a pose — body stage, aim stage,
/// noise stage, finalize stage, calling the `CameraRigExtension`s on its node after each — and
/// writes it to the node of the world's `CameraBrain`, or else to the main camera's node.
/// The first computation after the rig becomes live is not damped. Without a follow target the
/// body stage keeps the driven node's position; without a look-at (and follow) target the aim
/// stage keeps its rotation.
class VirtualCamera : public Behaviour {
 public:
  /// Node followed by the body stage; may be empty.
  Ref<SceneNode> Follow;
  /// Node aimed at by the aim stage; empty means the follow target.
  Ref<SceneNode> LookAt;
  /// Higher wins when several rigs are live (default 10).
  int Priority = 10;

  /// The body and aim parts; live values that tweens and behaviours may change every frame.
  CameraTransposer& Body() { return body_; }
  CameraComposer& Aim() { return aim_; }

  /// The state written last (valid after the rig's first computation).
  const CameraState& State() const { return state_; }
  /// Computes this frame's pose and writes it to `driven` (called by the world's rig system).
  void UpdateRig(SceneNode& driven, float deltaTime);
  /// Forgets the previous pose, so that the next computation is not damped.
  void Reset() { valid_ = false; }

  void OnEnable() override;
  void OnDisable() override;

  /// Scene-data fields: "follow", "lookAt", "priority", "body" ({"followOffset", "damping"}),
  /// "aim" ({"trackedObjectOffset", "damping"}).
  static void Describe(TypeBuilder<VirtualCamera>& b);

 private:
  void CallExtensions(CameraStage stage, float deltaTime);
  bool ExtensionsCurrent() const;
  void GatherExtensions(std::vector<Ref<CameraRigExtension>>& out) const;

  CameraTransposer body_;
  CameraComposer aim_;
  CameraState state_;
  bool valid_ = false;
  // The node's extensions, gathered again only when its components are no longer the same
  // objects in the same order as `gatheredFrom_` (pointer and instance id) records.
  std::vector<Ref<CameraRigExtension>> extensions_;
  std::vector<std::pair<const Component*, std::uint64_t>> gatheredFrom_;
  bool callingExtensions_ = false;
};
