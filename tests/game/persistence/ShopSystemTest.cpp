/*
 * Checks the shop, which keeps owned and worn looks in a document of its own beside the save
 * document. ShopWorld stores both texts, then adds the save system and the shop to one node;
 * purchases take their coins from SLS::Data(). The first test loads intact and damaged texts and
 * compares what is written back, and the second follows 120 coins through purchases, refusals and
 * a new start. Both systems are reached through static access, so one ShopWorld has to be gone
 * before another is built.
 */
#include "game/persistence/ShopSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveLoadSystem.h"

namespace {

// This is a partial document. A save would write it out with all its cells, so finding this exact
// text afterwards shows that loading the shop saved nothing.
constexpr const char* kData = R"({"Game":{"Level":{"Value":4},"Coins":{"Value":120}}})";
constexpr const char* kStartingLooks =
    R"({"Roller":{"Owned":["dough"],"Equipped":"dough"},"Character":{"Owned":["classic"],"Equipped":"classic"},)"
    R"("Trail":{"Owned":["sunbeam"],"Equipped":"sunbeam"}})";

// A world holding a save system and a shop, created over the given stored texts.
struct ShopWorld {
  World world;
  explicit ShopWorld(const std::string& shopText, bool haveShop = true) {
    world.GetServices().Log().SetEcho(false);
    // Both texts are stored before the components are added, because those read them while being
    // created. With haveShop false the shop key stays absent, as on a first start.
    Prefs().SetString("Data", kData);
    if (haveShop) Prefs().SetString(ShopSystem::ShopKey, shopText);
    SceneNode& n = world.CreateNode("SaveSystem");
    n.AddComponent<SaveLoadSystem>();
    n.AddComponent<ShopSystem>();
  }
  PrefStore& Prefs() { return world.GetServices().Prefs(); }
  DebugLog& Log() { return world.GetServices().Log(); }
  ShopSystem& Shop() { return *ShopSystem::Instance; }
};

TEST(ShopSystemTest, StoredTextIsReadFieldByFieldAndEveryBadPartIsIgnoredWithOneWarning) {
  struct Case {
    const char* name;
    std::string stored;
    std::string loaded;   // document written back from what was read
    std::vector<std::string> warned;  // parts of the one warning; none: no warning
    // True when any part was ignored: the whole stored text is then kept under UnreadableShopKey,
    // including the parts that could be used.
    bool keptAside;
  };
  // The starting look of a kind is owned even if the list leaves it out: a Trail list with just
  // "flame" loads as sunbeam and flame, without a warning. A look listed twice is owned once, and
  // the warning names the repeats by index, here 4 and 5. An unknown or unowned worn look falls
  // back to the starting one.
  const std::vector<Case> cases = {
      {"clean", R"({"Roller":{"Owned":["dough","mint"],"Equipped":"mint"},"Trail":{"Owned":["flame"]}})",
       R"({"Roller":{"Owned":["dough","mint"],"Equipped":"mint"},"Character":{"Owned":["classic"],"Equipped":"classic"},)"
       R"("Trail":{"Owned":["sunbeam","flame"],"Equipped":"sunbeam"}})",
       {}, false},
      {"unknown looks and kinds", R"({"Roller":{"Owned":["gold","candy"],"Equipped":"gold"},"Hat":{"Owned":["cap"]}})",
       R"({"Roller":{"Owned":["dough","candy"],"Equipped":"dough"},"Character":{"Owned":["classic"],"Equipped":"classic"},)"
       R"("Trail":{"Owned":["sunbeam"],"Equipped":"sunbeam"}})",
       {"/Roller/Owned/0: no such look \"gold\"", "/Roller/Equipped: no such look", "/Hat: no such kind"}, true},
      {"owning more than exists",
       R"({"Trail":{"Owned":["sunbeam","lagoon","flame","aurora","lagoon","aurora"],"Equipped":"aurora"}})",
       R"({"Roller":{"Owned":["dough"],"Equipped":"dough"},"Character":{"Owned":["classic"],"Equipped":"classic"},)"
       R"("Trail":{"Owned":["sunbeam","lagoon","flame","aurora"],"Equipped":"aurora"}})",
       {"/Trail/Owned/4: look \"lagoon\" listed twice", "/Trail/Owned/5"}, true},
      {"wearing a look not owned", R"({"Character":{"Owned":["chef"],"Equipped":"royal"}})",
       R"({"Roller":{"Owned":["dough"],"Equipped":"dough"},"Character":{"Owned":["classic","chef"],"Equipped":"classic"},)"
       R"("Trail":{"Owned":["sunbeam"],"Equipped":"sunbeam"}})",
       {"/Character/Equipped: look \"royal\" is not owned"}, true},
      {"wrong kinds of value", R"({"Roller":{"Owned":"candy","Equipped":3,"Colour":1},"Trail":[1]})", kStartingLooks,
       {"/Roller/Owned: not a list", "/Roller/Equipped: no such look 3", "/Roller/Colour: unknown member",
        "/Trail: not an object"},
       true},
      {"not JSON", R"({"Roller":{"Owned":["candy")", kStartingLooks, {"not JSON; starting looks used"}, true},
      {"not an object", "[\"candy\"]", kStartingLooks, {"not a JSON object"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopWorld w(c.stored);
    EXPECT_EQ(w.Shop().Data().Write(), c.loaded);
    // Several bad parts share one warning; "wrong kinds of value" has four of them in it.
    EXPECT_EQ(w.Log().Count(LogLevel::Warning), c.warned.empty() ? 0u : 1u);
    for (const std::string& part : c.warned) EXPECT_TRUE(w.Log().Contains(part)) << part;
    EXPECT_EQ(w.Prefs().GetString(ShopSystem::UnreadableShopKey, "<none>"), c.keptAside ? c.stored : "<none>");
    // Never a lost coin, and the save document is untouched by the shop.
    EXPECT_EQ(SLS::Data().Game.Coins.Value(), 120);
    EXPECT_EQ(w.Prefs().GetString("Data"), kData);
  }
}

TEST(ShopSystemTest, BuyingTakesThePriceAndStoresCoinsAndLookInOneCommit) {
  // Held by a pointer so that the first run can be ended in the middle of the test.
  auto first = std::make_unique<ShopWorld>("", false);
  ShopWorld& w = *first;
  EXPECT_EQ(w.Shop().Data().Write(), kStartingLooks);  // nothing stored: starting looks
  int changes = 0;
  w.Shop().OnLooksChanged.Subscribe([&] { ++changes; });
  PrefStore& prefs = w.Prefs();
  // Commits what the constructor stored, so that it does not count towards the purchase measured
  // below.
  prefs.Flush();
  const auto commits = prefs.Commits();

  // candy 25, mint 70, picnic 140; 120 coins buy candy and mint, then not picnic.
  EXPECT_EQ(w.Shop().Choose(LookKind::Roller, 1), ShopSystem::Outcome::Bought);
  prefs.Flush();
  EXPECT_EQ(prefs.Commits(), commits + 1);  // the coins and the look together
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 95);
  EXPECT_NE(prefs.GetString("Data").find("\"Coins\":{\"Value\":95}"), std::string::npos);
  EXPECT_NE(prefs.GetString(ShopSystem::ShopKey).find("\"Equipped\":\"candy\""), std::string::npos);

  EXPECT_EQ(w.Shop().Choose(LookKind::Roller, 2), ShopSystem::Outcome::Bought);  // during the save cooldown
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 25);
  // 95 - 70 = 25. No frame was stepped since the first purchase, so the cooldown is still running,
  // yet the new amount is already stored: a purchase does not wait for it.
  EXPECT_NE(prefs.GetString("Data").find("\"Coins\":{\"Value\":25}"), std::string::npos);
  // The price of 140 exceeds the 25 coins left, so the call takes no coins and adds no look.
  EXPECT_EQ(w.Shop().Choose(LookKind::Roller, 3), ShopSystem::Outcome::TooDear);
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 25);
  EXPECT_FALSE(w.Shop().Data().Owns(LookKind::Roller, 3));

  // Owned looks are worn again for nothing.
  EXPECT_EQ(w.Shop().Choose(LookKind::Roller, 1), ShopSystem::Outcome::Equipped);
  EXPECT_EQ(w.Shop().Choose(LookKind::Roller, 1), ShopSystem::Outcome::AlreadyWorn);
  EXPECT_EQ(w.Shop().Choose(LookKind::Trail, 9), ShopSystem::Outcome::NoSuchLook);
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 25);
  EXPECT_EQ(w.Shop().Worn(LookKind::Roller).id, "candy");
  // Counts the two purchases and the change back to candy. The refused purchase, the look already
  // worn and the unknown index announce nothing.
  EXPECT_EQ(changes, 3);

  // What was stored reads back the same in a new program run.
  prefs.Flush();
  const std::string stored = prefs.GetString(ShopSystem::ShopKey);
  // Ends the first run, so its systems are gone before the next world creates its own. The
  // references w and prefs are dead from here on, while stored is a copy.
  first.reset();
  ShopWorld again(stored);
  EXPECT_EQ(again.Shop().Data().Write(), stored);
  EXPECT_EQ(again.Log().Count(LogLevel::Warning), 0u);
}

}  // namespace
