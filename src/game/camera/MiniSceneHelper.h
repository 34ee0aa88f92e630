#pragma once
#include <functional>
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/data/TypeBuilder.h"

class SceneNode;

/// Stages a small scripted scene: moves the main camera to one of the camera stations, at once
/// or smoothly, with a callback when it arrives. Its node is hidden from its first frame until
/// `StartScene`. Operations are meant to be wired in scene data.
class MiniSceneHelper : public Behaviour {
 public:
  /// Activates the sequencer's node.
  void StartScene();
  /// Deactivates it (a move in progress stops without its callback).
  void StopScene();
  /// Makes the main camera a child of station `position` (keeping its world pose) and brings
  /// it to the station's origin, unrotated: at once when `time` ≤ 0 (calling back inside the
  /// call), else linearly over `time` seconds. An index outside `CameraPositions`, or an empty
  /// station, is logged as an error and changes nothing.
  void SetCamera(int position, float time, std::function<void()> callback = {});

  /// Scene-data field "CameraPositions"; methods "StartScene", "StopScene".
  static void Describe(TypeBuilder<MiniSceneHelper>& b) {
    b.Field("CameraPositions", &MiniSceneHelper::CameraPositions)
        .Method("StartScene", &MiniSceneHelper::StartScene)
        .Method("StopScene", &MiniSceneHelper::StopScene);
  }

 protected:
  void OnFirstFrame() override;

 private:
  Routine MoveCameraRoutine(Ref<SceneNode> camera, float time, std::function<void()> callback);

  std::vector<Ref<SceneNode>> CameraPositions;
};
