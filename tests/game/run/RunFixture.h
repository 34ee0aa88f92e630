#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeRegistry.h"
#include "core/input/Input.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"
#include "game/flow/LevelController.h"
#include "support/WorldFixture.h"

/// A world with every game type registered and a run test scene from tests/data/run loaded;
/// the pointer is driven frame by frame as a finger would.
class RunFixture : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterGameTypes(world->Types());
    world->GetServices().Log().SetEcho(false);
    world->Scenes().SetDataDir(std::string(ROLLRUN_TEST_DATA_DIR) + "/run");
  }

  /// Loads `file` of tests/data/run now; fails the test on a load error.
  Scene& Load(const std::string& file) {
    LoadResult<Scene> scene = world->Scenes().LoadSceneFileNow(file);
    if (!scene) ADD_FAILURE() << scene.error;
    scene_ = scene.value;
    return *scene;
  }
  /// The load error line of `file`, or "" when it loads.
  std::string LoadError(const std::string& file) {
    LoadResult<Scene> scene = world->Scenes().LoadSceneFileNow(file);
    return scene ? std::string() : scene.error;
  }
  /// Node by path "Root/Child/..." in the scene loaded last.
  SceneNode& Find(const std::string& path) {
    const auto slash = path.find('/');
    SceneNode* n = scene_ ? scene_->FindRoot(path.substr(0, slash)) : nullptr;
    if (n && slash != std::string::npos) n = n->Find(path.substr(slash + 1));
    if (!n) ADD_FAILURE() << "no node " << path;
    return *n;
  }
  template <class T>
  T& Get(const std::string& path) {
    T* c = Find(path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << "no component on " << path;
    return *c;
  }

  // The primary pointer, fed before each frame as the app does.
  void Press(float x, float y = 640) {
    world->GetInput().SetPointer(true, {x, y});
    Frame();
  }
  void Drag(float x, float y = 640) { Press(x, y); }
  void Hold(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world->GetInput().SetPointer(true, world->GetInput().PointerPosition());
      Frame();
    }
  }
  void Release() {
    world->GetInput().SetPointer(false, world->GetInput().PointerPosition());
    Frame();
  }

  static LevelController& Level() { return *LevelController::Instance; }

  Scene* scene_ = nullptr;
};
