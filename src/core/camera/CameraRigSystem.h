#pragma once
#include <vector>

#include "core/Ref.h"

class CameraBrain;
class VirtualCamera;
class World;

/// The world's camera rigs and brains; runs the live rig of highest priority once per frame in
/// the camera-rig phase. Owned by `World` (`world.CameraRigs()`); main thread only.
class CameraRigSystem {
 public:
  explicit CameraRigSystem(World& world) : world_(world) {}

  /// Rigs and brains enter when enabled and leave when disabled or destroyed.
  void Add(VirtualCamera& rig);
  void Remove(VirtualCamera& rig);
  void Add(CameraBrain& brain);
  void Remove(CameraBrain& brain);

  /// The rig that drives the camera now, or nullptr.
  VirtualCamera* ActiveRig() const;
  /// Runs the active rig with the frame's scaled delta time.
  void Update();

 private:
  World& world_;
  std::vector<Ref<VirtualCamera>> rigs_;
  std::vector<Ref<CameraBrain>> brains_;
  Ref<VirtualCamera> lastActive_;
};
