/*
 * Moves the main camera by making it a child of the chosen station and then bringing its local
 * pose to zero. A positive time hands this to a routine that advances once per frame; otherwise
 * the pose is set within the call. Both paths end on the same exact pose before calling back.
 */
#include "game/camera/MiniSceneHelper.h"

#include <string>

#include "core/SceneNode.h"
#include "core/Time.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/services/Services.h"

namespace {
// Normalised linear interpolation, along the shorter way round.
Quat Nlerp(Quat a, const Quat& b, float t) {
  // A quaternion and its negative describe the same rotation, so flipping one when the dot product
  // is negative avoids turning the long way round.
  if (glm::dot(a, b) < 0) a = -a;
  return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                             a.z + (b.z - a.z) * t));
}
}  // namespace

void MiniSceneHelper::OnFirstFrame() { Node().SetActive(false); }

void MiniSceneHelper::StartScene() { Node().SetActive(true); }

void MiniSceneHelper::StopScene() { Node().SetActive(false); }

void MiniSceneHelper::SetCamera(int position, float time, std::function<void()> callback) {
  const int count = static_cast<int>(CameraPositions.size());
  SceneNode* station = position >= 0 && position < count
                           ? CameraPositions[static_cast<std::size_t>(position)].Get()
                           : nullptr;
  if (!station) {
    GetWorld().GetServices().Log().Error(
        "MiniSceneHelper: no camera station " + std::to_string(position) + " (" +
            std::to_string(count) + " in CameraPositions)",
        this);
    return;
  }
  Camera* camera = Camera::Main(GetWorld());
  if (!camera) return;
  SceneNode& node = camera->Node();
  // Keeping the world pose turns the camera's distance from the station into its local pose, so
  // nothing jumps here and the move only has to shrink that pose to zero.
  node.SetParent(station, true);
  if (time > 0) {
    StartRoutine(MoveCameraRoutine(Ref<SceneNode>(&node), time, std::move(callback)));
    return;
  }
  node.SetLocalPosition(Vec3(0.0f));
  node.SetLocalRotation(math::Identity());
  if (callback) callback();
}

Routine MiniSceneHelper::MoveCameraRoutine(Ref<SceneNode> camera, float time,
                                           std::function<void()> callback) {
  SceneNode* node = camera.Get();
  if (!node) co_return;
  const Vec3 p0 = node->LocalPosition();
  const Quat r0 = node->LocalRotation();
  float t = 0;
  while (t < 1) {
    node = camera.Get();
    if (!node) co_return;  // the camera went away during the move
    node->SetLocalPosition(p0 * (1.0f - t));
    node->SetLocalRotation(Nlerp(r0, math::Identity(), t));
    co_await NextFrame{};
    // With time 0.5 and frames of 0.02 s, t grows by 0.04, so the move takes about 25 frames.
    t += GetWorld().GetTime().DeltaTime() / time;
  }
  // The last step can pass 1, say from 0.98 to 1.02, which ends the loop short of the station; the
  // exact pose is set here.
  if ((node = camera.Get())) {
    node->SetLocalPosition(Vec3(0.0f));
    node->SetLocalRotation(math::Identity());
  }
  if (callback) callback();
}
