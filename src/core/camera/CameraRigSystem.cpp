/*
 * Each frame, Update picks one enabled rig and has it write its pose to one node. Rigs and brains
 * join and leave through their enable and disable hooks. Both lists run from earliest to latest
 * enabled: the latest rig wins a tie, while the earliest active brain is the one driven.
 */
#include "core/camera/CameraRigSystem.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/camera/CameraBrain.h"
#include "core/camera/VirtualCamera.h"

void CameraBrain::OnEnable() { GetWorld().CameraRigs().Add(*this); }
void CameraBrain::OnDisable() { GetWorld().CameraRigs().Remove(*this); }

namespace {
template <class T>
void Drop(std::vector<Ref<T>>& list, const T* item) {
  // Dead refs go in the same pass, so the lists do not grow with destroyed objects.
  std::erase_if(list, [&](const Ref<T>& r) { return !r || r.Get() == item; });
}
}  // namespace

void CameraRigSystem::Add(VirtualCamera& rig) {
  // Dropping first keeps one entry per rig and moves a re-added rig to the end, where it wins
  // ties.
  Drop(rigs_, &rig);
  rigs_.emplace_back(&rig);
}
void CameraRigSystem::Remove(VirtualCamera& rig) { Drop(rigs_, &rig); }
void CameraRigSystem::Add(CameraBrain& brain) {
  Drop(brains_, &brain);
  brains_.emplace_back(&brain);
}
void CameraRigSystem::Remove(CameraBrain& brain) { Drop(brains_, &brain); }

VirtualCamera* CameraRigSystem::ActiveRig() const {
  VirtualCamera* best = nullptr;
  // Later entries were enabled more recently and win ties.
  for (const auto& ref : rigs_)
    if (VirtualCamera* r = ref.Get(); r && r->IsActiveAndEnabled() && (!best || r->Priority >= best->Priority))
      best = r;
  return best;
}

void CameraRigSystem::Update() {
  VirtualCamera* rig = ActiveRig();
  if (!rig) return;
  // A rig that takes over from another starts from the camera's current pose, undamped.
  if (lastActive_.Get() != rig) rig->Reset();
  lastActive_ = Ref<VirtualCamera>(rig);
  SceneNode* driven = nullptr;
  for (const auto& ref : brains_)
    if (CameraBrain* b = ref.Get(); b && b->IsActiveAndEnabled()) {
      driven = &b->Node();
      break;
    }
  if (!driven)
    if (Camera* main = Camera::Main(world_)) driven = &main->Node();
  // With neither brain nor main camera nothing is computed, so a pending Reset still applies
  // later.
  if (driven) rig->UpdateRig(*driven, world_.GetTime().DeltaTime());
}
