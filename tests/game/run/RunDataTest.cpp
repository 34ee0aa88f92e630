// Scene data the run gameplay cannot work with fails the load with one line naming the place.
#include <gtest/gtest.h>

#include <string>

#include "core/Scene.h"
#include "core/World.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "game/GameTypes.h"

TEST(RunDataTest, BrokenRunSceneDataFailsTheLoadWithOneLine) {
  struct Case {
    const char* file;
    const char* error;
  };
  // Each message gives the file, the path to the bad place with indexes counted from zero, then
  // the reason: components/2 is the node's third component. The path stops at the component when
  // it lacks something it needs, and goes down to the field when one value is bad.
  const Case cases[] = {
      {"no_swerve.json", "no_swerve.json: /nodes/0/components/0: PlayerMovementController needs \"swerveInputSystem\""},
      {"null_roller.json", "null_roller.json: /nodes/0/components/0: RollerController needs \"roller\""},
      {"bin_without_body.json", "bin_without_body.json: /nodes/0/components/0: TrashContainer needs \"rb\""},
      {"negative_time.json", "negative_time.json: /nodes/0/components/2/destroyTime: expected a value >= 0"},
      {"bad_mask.json", "bad_mask.json: /nodes/0/components/0/layerMask/1: expected a layer 0..31"},
      {"dangling_item.json", "dangling_item.json: /nodes/0/components/2/items/0/ref: dangling reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new world for each file keeps the types, log and scenes of one case out of the next.
    World world;
    RegisterGameTypes(world.Types());
    world.GetServices().Log().SetEcho(false);
    world.Scenes().SetDataDir(std::string(ROLLRUN_TEST_DATA_DIR) + "/run/bad");
    LoadResult<Scene> scene = world.Scenes().LoadSceneFileNow(c.file);
    ASSERT_FALSE(scene);
    // Searched for rather than compared whole, so text around the message does not matter.
    EXPECT_NE(scene.error.find(c.error), std::string::npos) << scene.error;
    EXPECT_EQ(scene.error.find('\n'), std::string::npos);
    EXPECT_EQ(world.ActiveScene().Roots().size(), 0u) << "nothing half-built is left";
  }
}
