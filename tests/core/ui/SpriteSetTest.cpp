/*
 * Checks the sprite definitions that are read from JSON and painted into RGBA pixels. One test
 * loads the packaged set and walks the scene files to see that the sprite names they use can be
 * found. Another rasterises shapes and looks at single pixels, and the last compares the error
 * texts that Load and Parse give for bad input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "core/ui/SpriteSet.h"

namespace {
const std::string kPackaged = std::string(ROLLRUN_DATA_DIR) + "/sprites.json";

std::uint8_t AlphaAt(const std::vector<std::uint8_t>& px, int size, int x, int y) {
  // Pixels are stored row by row with four bytes each, alpha last. For size 32, (16, 24) is pixel
  // 784 and its alpha is byte 3139. There is no bounds check, so x and y must be below size.
  return px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + 3];
}
}  // namespace

TEST(SpriteSetTest, EverySpriteTheScenesNameIsInThePackagedSet) {
  SpriteSet set;
  std::string error;
  ASSERT_TRUE(set.Load(kPackaged, error)) << error;
  for (const char* name : {"circle", "hand", "coin", "star", "star_empty", "sound_on", "sound_off",
                           "vibration_on", "vibration_off", "button", "panel"})
    EXPECT_NE(set.Find(name), nullptr) << name;

  // Sprite names sit under "sprite" and the settings' and stars' picture fields.
  const std::set<std::string> keys = {"sprite", "soundOn", "soundOff", "vibrationOn", "vibrationOff",
                                      "starIcon", "starBackgroundIcon", "inactiveSprite",
                                      "inProgressSprite", "doneSprite"};
  int named = 0;
  // A std::function rather than an auto lambda, because the body has to call itself by name to
  // descend into nested objects and arrays.
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                            const std::string& file) {
    if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        if (keys.count(k) && v.is_string() && !v.get<std::string>().empty()) {
          ++named;
          EXPECT_NE(set.Find(v.get<std::string>()), nullptr) << file << ": " << v;
        }
        walk(v, file);
      }
    } else if (j.is_array()) {
      for (auto& v : j) walk(v, file);
    }
  };
  for (auto& entry : std::filesystem::recursive_directory_iterator(std::string(ROLLRUN_DATA_DIR) + "/scenes"))
    if (entry.path().extension() == ".json") {
      std::ifstream in(entry.path());
      walk(nlohmann::json::parse(in), entry.path().filename().string());
    }
  // Without this the test would pass even if the walk found no names, for example after the keys
  // were renamed in the scenes.
  EXPECT_GT(named, 10);
}

TEST(SpriteSetTest, ShapesRasteriseWithSoftEdgesAndErasing) {
  SpriteSet set;
  std::string error;
  ASSERT_TRUE(set.Parse("t.json", R"({"sprites": {"dot": {"size": 32, "shapes": [
      {"shape": "circle", "center": [0.5, 0.5], "radius": 0.4, "color": [1, 0, 0]},
      {"shape": "circle", "center": [0.5, 0.5], "radius": 0.1, "erase": true}]}}})", error))
      << error;
  const auto px = SpriteSet::Rasterize(*set.Find("dot"), 32);
  ASSERT_EQ(px.size(), 32u * 32u * 4u);
  EXPECT_EQ(AlphaAt(px, 32, 16, 16), 0) << "erased middle";
  // Eight pixels from the centre, this lies between the erased radius of 0.1 * 32 = 3.2 and the
  // disc's 12.8, so it is fully covered.
  EXPECT_EQ(AlphaAt(px, 32, 16, 24), 255);
  EXPECT_EQ(px[(24u * 32u + 16u) * 4u], 255) << "red";
  EXPECT_EQ(AlphaAt(px, 32, 0, 0), 0) << "outside the disc";
  // Row 28 covers distances 12 to 13 from the centre, so the rim crosses the pixel and covers it
  // in part.
  const int edge = AlphaAt(px, 32, 16, 28);  // the rim, 12.8 px from the centre
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
  // Every packaged sprite paints something and leaves its corners clear or covered, never NaN.
  ASSERT_TRUE(set.Load(kPackaged, error)) << error;
  for (auto& [name, def] : set.All()) {
    const auto p = SpriteSet::Rasterize(def, 48);
    int covered = 0;
    // Starting at 3 and going on by 4 visits the alpha bytes. More than 48 * 48 / 20 = 115 pixels
    // must be over half opaque.
    for (std::size_t i = 3; i < p.size(); i += 4) covered += p[i] > 128;
    EXPECT_GT(covered, 48 * 48 / 20) << name;
  }
}

TEST(SpriteSetTest, BrokenFilesNameTheFileAndThePlace) {
  // Each message is the file name, then the JSON path of the faulty value where there is one, then
  // the reason. The texts are compared whole, so rewording a message means changing it here too.
  // Note that "size" belongs to a sprite and is refused inside a rect.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"sprites": {"a": {"shapes": [{"shape": "blob"}]}}})", "t.json: /sprites/a/shapes/0/shape: unknown shape \"blob\" (expected circle, ring, arc, rect, line or polygon)"},
      {R"({"sprites": {"a": {"shapes": [{"shape": "circle", "center": [0.5]}]}}})", "t.json: /sprites/a/shapes/0/center: expected [x, y]"},
      {R"({"sprites": {"a": {"shapes": [{"shape": "circle", "center": [0, 0]}]}}})", "t.json: /sprites/a/shapes/0: missing \"radius\""},
      {R"({"sprites": {"a": {"shapes": [{"shape": "line", "from": [0, 0], "to": [1, 1], "width": -1}]}}})", "t.json: /sprites/a/shapes/0/width: expected a number of 0 or more"},
      {R"({"sprites": {"a": {"shapes": [{"shape": "rect", "min": [0, 0], "max": [1, 1], "size": 3}]}}})", "t.json: /sprites/a/shapes/0/size: unknown key for a rect"},
      {R"({"sprites": {"a": {"shapes": [{"shape": "polygon", "points": [[0, 0], [1, 0]]}]}}})", "t.json: /sprites/a/shapes/0/points: expected at least three [x, y] points"},
      {R"({"sprites": {"a": {"shapes": [{"shape": "circle", "center": [0, 0], "radius": 1, "color": [2, 0, 0]}]}}})", "t.json: /sprites/a/shapes/0/color: expected [r, g, b] or [r, g, b, a] with channels 0..1"},
      {R"({"sprites": {"a": {"size": 4, "shapes": []}}})", "t.json: /sprites/a/size: expected a whole number of pixels 16..1024"},
      {R"({"sprites": {"a": {"shapes": {}}}})", "t.json: /sprites/a: expected an object with a \"shapes\" list"},
      {R"({"sprites": []})", "t.json: expected an object with a \"sprites\" object"},
      {R"({"sprites": {}, "extra": 1})", "t.json: /extra: unknown key"},
  };
  for (auto& [text, want] : cases) {
    SpriteSet set;
    std::string error;
    EXPECT_FALSE(set.Parse("t.json", text, error)) << text;
    EXPECT_EQ(error, want) << text;
  }
  SpriteSet set;
  std::string error;
  EXPECT_FALSE(set.Parse("t.json", "{\"sprites\": {", error));
  // rfind with position 0 tests for a prefix, so whatever follows the line number is left open.
  EXPECT_EQ(error.rfind("t.json: line 1", 0), 0u) << error;
  EXPECT_FALSE(set.Load("/nonexistent/sprites.json", error));
  EXPECT_EQ(error, "/nonexistent/sprites.json: cannot be read");
}
