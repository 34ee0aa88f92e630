// The packaged player's roller, as the levels carry it: it rolls forward, and a blade on the
// track cuts its body, the roller sheds the items beyond the new end and slides the kept part
// back under the handle. The scene is a bare track around the packaged templates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Scene.h"
#include "core/render/Renderer.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"
#include "game/flow/LevelController.h"
#include "game/run/RollerController.h"
#include "game/slicing/IngredientSlicer.h"
#include "support/WorldFixture.h"

namespace fs = std::filesystem;

namespace {
class PackagedRollerTest : public WorldFixture {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rollrun_roller_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The packaged templates beside a test scene: the scene sees them as a level does.
    fs::create_directory_symlink(fs::path(ROLLRUN_DATA_DIR) / "templates", dir_ / "templates");
    fs::create_directory_symlink(fs::path(ROLLRUN_TEST_DATA_DIR) / "packaged_roller/scenes", dir_ / "scenes");
    RegisterGameTypes(world->Types());
    world->GetServices().Log().SetEcho(false);
    world->Scenes().SetDataDir(dir_.string());
    LoadResult<Scene> scene = world->Scenes().LoadSceneFileNow("scenes/cut.json");
    ASSERT_TRUE(scene) << scene.error;
    scene_ = scene.value;
    Frame();
  }
  void TearDown() override {
    world.reset();
    fs::remove_all(dir_);
  }
  SceneNode& Find(const std::string& root, const std::string& path = "") {
    SceneNode* n = scene_->FindRoot(root);
    if (n && !path.empty()) n = n->Find(path);
    EXPECT_TRUE(n) << "no node " << root << "/" << path;
    return *n;
  }
  RollerController& Roller() { return *Find("Player", "Roller").GetComponent<RollerController>(); }
  SceneNode& Spin() { return *Roller().Roller(); }

  fs::path dir_;
  Scene* scene_ = nullptr;
};

TEST_F(PackagedRollerTest, RollsForwardAndABladeCutsItShedsTheEdgeItemAndRecentres) {
  LevelController::Instance->LevelStart();
  // A point on top of the body moves ahead (+Z) as the roller turns: it rolls the way it goes.
  const Quat before = Spin().Rotation();
  const Vec3 top = glm::inverse(before) * Vec3(0, 0.6f, 0);
  Frame();
  EXPECT_GT((Spin().Rotation() * top).z, 0.005f);
  EXPECT_NEAR((Spin().Rotation() * top).y, 0.6f, 0.01f);

  // The holder also takes the items' pickup effects; the cut-off part is a "Body".
  for (int i = 0; i < 600 && !Find("Holder").Find("Body"); ++i) Frame();
  ASSERT_TRUE(Find("Holder").Find("Body")) << "the blade cut the body";
  const Renderer* body = Roller().RollerRenderer();
  ASSERT_TRUE(body);
  const IngredientSlicer* slicer = body->Node().GetComponent<IngredientSlicer>();
  ASSERT_TRUE(slicer);
  EXPECT_EQ(slicer->CutsMade(), 1);
  EXPECT_NEAR(body->WorldBounds().Size().x, 1.75f, 0.02f) << "the part left of the blade at x 0.5 stays";
  RunFor(1.5f);
  ASSERT_EQ(Roller().Items().size(), 1u) << "the item beyond the new end is shed";
  EXPECT_EQ(Roller().Items()[0]->Name(), "Inside");
  // Re-centred: the kept part's centre has just crossed the handle, one slide step at most.
  const float handleX = Roller().RollerHandler()->Position().x;
  EXPECT_NEAR(Roller().RollerRenderer()->WorldBounds().Center().x, handleX, 0.1f);
  EXPECT_GT(Spin().Position().x, 0.3f) << "the roller slid toward +X";
  EXPECT_EQ(world->GetServices().Log().Count(LogLevel::Error), 0u);
}
}  // namespace
