// The shop of the real main scene, driven by pointer events only, over a small level whose
// player wears the looks and which ends itself once its run starts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/HeadlessRunner.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/render/Renderer.h"
#include "core/render/TrailEffect.h"
#include "core/scene/SceneManager.h"
#include "core/services/Haptics.h"
#include "core/services/PrefStore.h"
#include "core/services/Services.h"
#include "core/ui/ButtonView.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"
#include "e2e/CycleAppFixture.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelsController.h"
#include "game/persistence/Looks.h"
#include "game/persistence/SLS.h"
#include "game/persistence/ShopSystem.h"

namespace fs = std::filesystem;

class ShopPanelTest : public CycleAppFixture {
 protected:
  void SetUp() override {
    CycleDataFixture::SetUp();
    const fs::path shop = fs::path(ROLLRUN_TEST_DATA_DIR) / "shop";
    fs::remove(fs::path(dataDir_) / "scenes.json");
    fs::copy_file(shop / "scenes.json", fs::path(dataDir_) / "scenes.json");
    fs::create_symlink(shop / "scenes" / "dressed.json", fs::path(dataDir_) / "scenes" / "dressed.json");
  }
  void Start(int coins) {
    {
      PrefStore prefs(prefs_);
      prefs.SetString("Data", "{\"Game\":{\"Coins\":{\"Value\":" + std::to_string(coins) + "}}}");
    }
    app_ = std::make_unique<App>(CycleOptions(), err_);
    ASSERT_EQ(app_->Start(), 0) << err_.str();
    LevelsController::Instance->OnLevelLoaded.Subscribe([this] { ++loads_; });
    LevelsController::Instance->OnLevelLoadingStart.Subscribe(
        [this] { shopPressableWhileLoading_ |= Button("ShopButton").Interactable(); });
    ASSERT_TRUE(FrameUntil([&] { return loads_ > 0; }, 120));
    Frame(15);  // the cover fades out
  }
  SceneNode& Dressed(const std::string& path) {
    for (int i = 0; i < W().Scenes().LoadedCount(); ++i)
      for (auto& root : W().Scenes().GetLoadedAt(i)->Roots())
        if (root->Name() == "Player")
          if (SceneNode* n = root->Find(path)) return *n;
    ADD_FAILURE() << "no player node " << path;
    throw std::runtime_error("missing node");
  }
  float ShopAlpha() { return Ui("Shop").GetComponent<FadeGroup>()->Alpha(); }
  static std::string Card(const std::string& kind, int i) { return "Shop/Card/" + kind + "/Look" + std::to_string(i); }

  void OpenShop() {
    Tap("ShopButton");
    Frame(12);
    ASSERT_EQ(ShopAlpha(), 1.0f);
  }
  int Coins() { return SLS::Data().Game.Coins.Value(); }

  int loads_ = 0;
  bool shopPressableWhileLoading_ = false;
};

TEST_F(ShopPanelTest, ShopButtonOpensThePanelOnlyBetweenALoadAndItsRun) {
  Start(0);
  bool ended = false;
  GameC::Instance->OnLevelEnd.Subscribe([&](bool) { ended = true; });
  EXPECT_TRUE(Button("ShopButton").Interactable());
  EXPECT_FALSE(Ui("Shop").ActiveSelf());
  // Opening fades in over 0.2 s; the panel takes the touches meant for the level below.
  Tap("ShopButton");
  EXPECT_TRUE(Ui("Shop").ActiveSelf());
  Frame();
  EXPECT_GT(ShopAlpha(), 0.0f);
  EXPECT_LT(ShopAlpha(), 1.0f);
  Frame(12);
  EXPECT_EQ(ShopAlpha(), 1.0f);
  TapAt({360, 1200});  // beside the card, and on it: the run does not start
  TapAt({360, 640});
  Frame(45);
  EXPECT_FALSE(ended);
  Tap("Shop/Card/CloseButton");
  EXPECT_TRUE(Ui("Shop").ActiveSelf());  // fading out
  Frame(12);
  EXPECT_FALSE(Ui("Shop").ActiveSelf());

  // The run starts with a touch; from then on the shop cannot be opened.
  TapAt({360, 640});
  EXPECT_FALSE(Button("ShopButton").Interactable());
  Tap("ShopButton");
  EXPECT_FALSE(Ui("Shop").ActiveSelf());
  ASSERT_TRUE(FrameUntil([&] { return ended; }));
  EXPECT_FALSE(Button("ShopButton").Interactable());

  // Next level: not pressable while it loads, pressable once loaded.
  ASSERT_TRUE(FrameUntil([&] { return Button("WinScreen/NextButton").Interactable(); }));
  Frame(30);
  Tap("WinScreen/NextButton");
  ASSERT_TRUE(FrameUntil([&] { return loads_ == 2; }));
  EXPECT_FALSE(shopPressableWhileLoading_);
  EXPECT_TRUE(Button("ShopButton").Interactable());
}

TEST_F(ShopPanelTest, PressesBuyWearAndRefuseAndThePlayerWearsTheLookAtOnce) {
  Start(100);
  Renderer& body = *Dressed("Body").GetComponent<Renderer>();
  // The level loaded in the starting looks.
  EXPECT_EQ(body.GetColor(), Looks::Of(LookKind::Roller)[0].main);
  EXPECT_EQ(Dressed("Trousers").GetComponent<Renderer>()->GetColor(), Looks::Of(LookKind::Character)[0].second);
  OpenShop();
  EXPECT_EQ(Text(Card("Roller", 0) + "/State"), "WORN");
  EXPECT_TRUE(Ui(Card("Roller", 0) + "/Check").ActiveSelf());
  EXPECT_EQ(Text(Card("Roller", 1) + "/Price"), "25");
  const Color greyCard = Ui(Card("Roller", 3)).GetComponent<ImageView>()->GetColor();
  EXPECT_NE(greyCard, Ui(Card("Roller", 1)).GetComponent<ImageView>()->GetColor());  // 140 > 100: greyed

  // An affordable look: bought, worn, the counter and the store show it at once.
  Tap(Card("Roller", 1));
  EXPECT_EQ(Coins(), 75);
  EXPECT_EQ(Text("HUD/Coins/Count"), "75");
  EXPECT_EQ(Text(Card("Roller", 1) + "/State"), "WORN");
  EXPECT_EQ(Text(Card("Roller", 0) + "/State"), "WEAR");
  EXPECT_FALSE(Ui(Card("Roller", 1) + "/Price").ActiveSelf());
  const Look& candy = Looks::Of(LookKind::Roller)[1];
  EXPECT_EQ(body.GetColor(), candy.main);
  EXPECT_EQ(body.Pattern(), candy.pattern);
  PrefStore& prefs = W().GetServices().Prefs();
  EXPECT_NE(prefs.GetString("Data").find("\"Coins\":{\"Value\":75}"), std::string::npos);
  EXPECT_NE(prefs.GetString(ShopSystem::ShopKey).find("\"Owned\":[\"dough\",\"candy\"]"), std::string::npos);

  // Too dear: the card shakes, the failure haptic plays, nothing is taken.
  Haptics& haptics = W().GetServices().GetHaptics();
  const std::size_t failures = haptics.PlayedCount(HapticType::Failure);
  RectNode& dear = *Ui(Card("Roller", 3)).GetComponent<RectNode>();
  const Vec2 rest = dear.AnchoredPosition();
  Tap(Card("Roller", 3));
  EXPECT_EQ(haptics.PlayedCount(HapticType::Failure), failures + 1);
  float moved = 0;
  for (int i = 0; i < 30; ++i, Frame()) moved = std::max(moved, std::abs(dear.AnchoredPosition().x - rest.x));
  EXPECT_GT(moved, 3.0f);
  EXPECT_EQ(dear.AnchoredPosition(), rest);
  EXPECT_EQ(Coins(), 75);
  EXPECT_FALSE(ShopSystem::Instance->Data().Owns(LookKind::Roller, 3));

  // An owned look is worn again with one press, for nothing.
  Tap(Card("Roller", 0));
  EXPECT_EQ(Coins(), 75);
  EXPECT_EQ(Text(Card("Roller", 0) + "/State"), "WORN");
  EXPECT_EQ(body.GetColor(), Looks::Of(LookKind::Roller)[0].main);
  EXPECT_EQ(body.Pattern(), SurfacePattern{});

  // The other rows dress the clothes and the trail; the prices left follow the coins left.
  Tap(Card("Trail", 1));
  EXPECT_EQ(Coins(), 25);
  const Look& lagoon = Looks::Of(LookKind::Trail)[1];
  EXPECT_EQ(Dressed("Trail").GetComponent<TrailEffect>()->GetColor(), lagoon.main);
  EXPECT_EQ(Dressed("Trail").GetComponent<TrailEffect>()->WidthScale(), lagoon.width);
  EXPECT_EQ(Ui(Card("Character", 1)).GetComponent<ImageView>()->GetColor(), greyCard);  // 35 > 25 now
  Tap(Card("Character", 1));
  EXPECT_EQ(Coins(), 25);
  EXPECT_EQ(haptics.PlayedCount(HapticType::Failure), failures + 2);
  EXPECT_EQ(Dressed("Shirt").GetComponent<Renderer>()->GetColor(), Looks::Of(LookKind::Character)[0].main);
}
