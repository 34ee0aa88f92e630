/*
 * Drives the tester console through its own widgets: open the panel, type a number, press the load
 * button, then compare the loaded scene, the stored level and the saved text with their state
 * before the press. A table of typed texts covers accepted and refused input through the whole
 * console, and a second table checks the number parser alone, without a world. The set-up leaves
 * level scene 1 loaded and level 3 stored, so a refused jump can be recognised by both staying as
 * they were.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "FlowFixture.h"
#include "core/services/PrefStore.h"
#include "core/ui/ButtonView.h"
#include "core/ui/TextInput.h"
#include "core/ui/TextLabel.h"
#include "game/flow/QAConsole.h"

namespace {
struct QARow {
  const char* typed;
  int level;            // packaged scene (and stored level) jumped to; -1 when refused
  const char* message;  // part of the refusal message ("" when accepted)
};

/// Main scene of tests/data/flow/qa (the main scene and 13 level scenes) with the console, and
/// level scene 1 loaded beside it as the current level.
class FlowQAConsoleTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    world->SetTesterTools(true);  // a tester's run (--qa)
    LoadMain("", "flow/qa");
    world->Scenes().LoadSceneAsync(1);
    ASSERT_TRUE(FrameUntil([&] { return LevelScene() == 1; }));
    SLS::Data().Game.Level.SetValue(3);
    // Lets the save of level 3 be written now; if it came later, it would look like a save made by
    // the console.
    RunFor(2);  // past the save cooldown
  }
  SceneNode& Qa() const { return *world->ActiveScene().FindRoot("QA"); }
  SceneNode& Panel() const { return *Qa().Find("Panel"); }
  ButtonView& ShowButton() const { return *Qa().Find("Show")->GetComponent<ButtonView>(); }
  ButtonView& LoadButton() const { return *Panel().Find("Load")->GetComponent<ButtonView>(); }
  TextInput& Input() const { return *Panel().Find("Input")->GetComponent<TextInput>(); }
  const std::string& Message() const { return Panel().Find("Message")->GetComponent<TextLabel>()->Text(); }
  // Position 0 among the loaded scenes is the main scene and 1 the level beside it; -1 means no
  // level is loaded.
  int LevelScene() const {
    Scene* s = world->Scenes().GetLoadedAt(1);
    return s ? s->BuildIndex() : -1;
  }
  std::string SavedText() const { return world->GetServices().Prefs().GetString("Data", ""); }
};

class FlowQAConsoleTableTest : public FlowQAConsoleTest, public ::testing::WithParamInterface<QARow> {};

TEST_P(FlowQAConsoleTableTest, TypedNumberJumpsOrIsRefused) {
  const QARow& row = GetParam();
  ShowButton().Click();
  ASSERT_TRUE(Panel().ActiveSelf());
  Input().SetText(row.typed);
  // Taken just before the press, so a difference afterwards comes from the jump.
  const std::string saved = SavedText();
  LoadButton().Click();

  if (row.level < 0) {
    EXPECT_NE(Message().find(row.message), std::string::npos) << "message: " << Message();
    EXPECT_EQ(world->Scenes().PendingCount(), 0u) << "no scene request";
    EXPECT_TRUE(Panel().ActiveSelf()) << "the panel stays open with the message";
    // Gives a delayed load or save time to show itself before the state is compared.
    Frame(5);
    EXPECT_EQ(StoredLevel(), 3);
    EXPECT_EQ(SavedText(), saved) << "no save";
    EXPECT_EQ(LevelScene(), 1);
    EXPECT_EQ(world->Scenes().LoadedCount(), 2);
    return;
  }
  EXPECT_EQ(Message(), "");
  EXPECT_FALSE(Panel().ActiveSelf());
  // The stored level changes within the click itself, while the scene change needs the frames
  // below.
  EXPECT_EQ(StoredLevel(), row.level);
  // The old level scene goes and the typed one is loaded beside the main scene.
  ASSERT_TRUE(FrameUntil([&] { return world->Scenes().PendingCount() == 0; }));
  EXPECT_EQ(world->Scenes().LoadedCount(), 2);
  EXPECT_EQ(LevelScene(), row.level);
  EXPECT_NE(SavedText(), saved);
}

// 13 is the last level scene and 14 the first number past it. 99999999999 does not fit an int, so
// it is refused as no number at all, unlike -3, which is read correctly but matches no level.
INSTANTIATE_TEST_SUITE_P(Typed, FlowQAConsoleTableTest,
                         ::testing::Values(QARow{"12", 12, ""}, QARow{" +7 ", 7, ""},
                                           QARow{"13", 13, ""}, QARow{"abc", -1, "not a level number"},
                                           QARow{"", -1, "not a level number"},
                                           QARow{"-3", -1, "does not exist"},
                                           QARow{"99999999999", -1, "not a level number"},
                                           QARow{"0", -1, "main scene"},
                                           QARow{"14", -1, "has no scene"}));

TEST_F(FlowQAConsoleTest, PanelStaysHiddenOnTheFirstPressAfterALoad) {
  ShowButton().Click();
  Input().SetText("5");
  LoadButton().Click();
  EXPECT_FALSE(Panel().ActiveSelf());
  // Loading hid the panel without resetting the console's open state, so this press only closes it
  // and the next one opens it.
  ShowButton().Click();
  EXPECT_FALSE(Panel().ActiveSelf()) << "the console still counted itself open";
  ShowButton().Click();
  EXPECT_TRUE(Panel().ActiveSelf());
}

// Refused text yields 0. Both int limits are accepted, while 2147483648, one past the upper limit,
// gives 0. Blanks may surround the number but not split it, and leading zeros stay decimal: 007 is
// 7.
TEST(FlowQAConsoleParseTest, AcceptedForms) {
  const std::pair<const char*, int> table[] = {
      {"12", 12},          {" +7 ", 7},          {"\t-42\n", -42},      {"007", 7},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", 0}, {"99999999999", 0},
      {"1 2", 0},          {"+", 0},             {"--1", 0},            {"1.5", 0},
      {"0x10", 0},         {"", 0},              {"abc", 0}};
  for (auto [text, expected] : table) EXPECT_EQ(QAConsole::ParseLevelNumber(text), expected) << '"' << text << '"';
}
}  // namespace
