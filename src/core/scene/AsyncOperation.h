#pragma once
#include <memory>
#include <string>

#include "core/Routine.h"

class Scene;

/// Progress of one asynchronous scene load or unload started through SceneManager. Shared by
/// the manager and whoever waits for it; advanced only in the world's scene-loading phase.
/// A routine waits for it with `co_await op->Wait();`.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
 public:
  /// True once the operation has ended, successfully or not.
  bool IsDone() const { return done_; }
  /// 0..1; 1 once done.
  float Progress() const { return progress_; }
  /// One-line error of a failed operation; empty while running and after success.
  const std::string& Error() const { return error_; }
  /// True when done without error.
  bool Succeeded() const { return done_ && error_.empty(); }
  /// The loaded scene once a load has succeeded; nullptr before, for unloads, after failures,
  /// and again once that scene has been unloaded.
  Scene* GetScene() const { return scene_; }
  /// Awaitable for routines: resumes on the first frame after the operation is done.
  WaitUntil Wait() {
    auto done = [self = shared_from_this()] { return self->IsDone(); };
    return WaitUntil{done};
  }

  // Driven by SceneManager.
  void SetProgress(float p) { progress_ = p; }
  void Succeed(Scene* scene) {
    scene_ = scene;
    progress_ = 1;
    done_ = true;
  }
  void Fail(std::string error) {
    error_ = std::move(error);
    scene_ = nullptr;
    progress_ = 1;
    done_ = true;
  }
  void ForgetScene() { scene_ = nullptr; }

 private:
  bool done_ = false;
  float progress_ = 0;
  std::string error_;
  Scene* scene_ = nullptr;
};
