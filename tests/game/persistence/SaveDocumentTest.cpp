/*
 * Checks the text form of the save tree: SaveDocument::Write turns a SaveLoadData into compact
 * JSON, and SaveDocument::Read fills an already constructed one from text. Results are compared as
 * whole documents, so a comparison also covers the cells that a case did not mean to touch. The
 * table test reads each text into a new tree, writes that tree back and matches the reported
 * problems in order. The last test checks that reading keeps the existing objects and raises no
 * change events.
 */
#include "game/persistence/SaveDocument.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// There are no blanks and the member order is fixed, because the tests compare the text byte for
// byte.
constexpr const char* kFreshSave =
    R"({"Game":{"Level":{"Value":0},"Coins":{"Value":0},"TutorialShown":{"Value":false}},)"
    R"("Settings":{"SoundEnabled":{"Value":true},"VibrationEnabled":{"Value":true}},)"
    R"("TutorialData":{"Passed":{"Value":[]}}})";

// The fresh document with a few cells replaced, for expected results.
std::string Doc(const std::string& level = "0", const std::string& coins = "0",
                const std::string& shown = "false", const std::string& sound = "true",
                const std::string& vibration = "true", const std::string& passed = "") {
  // The arguments are pasted in as raw JSON, neither quoted nor checked, so "1,2" for passed
  // yields "Passed":{"Value":[1,2]}.
  return R"({"Game":{"Level":{"Value":)" + level + R"(},"Coins":{"Value":)" + coins +
         R"(},"TutorialShown":{"Value":)" + shown + R"(}},"Settings":{"SoundEnabled":{"Value":)" +
         sound + R"(},"VibrationEnabled":{"Value":)" + vibration +
         R"(}},"TutorialData":{"Passed":{"Value":[)" + passed + "]}}}";
}

TEST(PersistenceSaveDocumentTest, FreshTreeWritesTheExactCompactDocument) {
  SaveLoadData d;
  EXPECT_EQ(SaveDocument::Write(d), kFreshSave);
  // Ties the helper to the literal. Later tests build their expectations with Doc, so a slip in
  // one of its pieces shows up here first.
  EXPECT_EQ(Doc(), kFreshSave);
}

TEST(PersistenceSaveDocumentTest, ChangedTreeWritesItsValuesInPlaceAndReadsBack) {
  SaveLoadData d;
  d.Game.Level.SetValue(2);
  d.Game.Coins.SetValue(57);
  d.Settings.SoundEnabled.SetValue(false);
  // Value() hands out the list itself, so the item lands in the tree without a SetValue call.
  d.TutorialData.Passed.Value().push_back(0);
  const std::string text = SaveDocument::Write(d);
  EXPECT_EQ(text, Doc("2", "57", "false", "false", "true", "0"));

  SaveLoadData extremes;
  // These are the last values that fit an int; the table below refuses 2147483648 and -2147483649.
  // INT_MIN goes into Coins and not Level, because a level below 0 is refused on reading.
  extremes.Game.Level.SetValue(INT_MAX);
  extremes.Game.Coins.SetValue(INT_MIN);
  extremes.Game.TutorialShown.SetValue(true);
  extremes.Settings.VibrationEnabled.SetValue(false);
  extremes.TutorialData.Passed.Value() = {7, -1, 0, 7};
  const std::string extremeText = SaveDocument::Write(extremes);
  SaveLoadData back;
  EXPECT_TRUE(SaveDocument::Read(extremeText, back).Clean());
  // Both texts agree only if each cell survived the trip, including the order of the list and its
  // repeated 7.
  EXPECT_EQ(SaveDocument::Write(back), extremeText);
}

// The input text is a std::string because one case holds a NUL byte, where a C string would end.
struct ReadCase {
  const char* name;
  std::string text;
  std::string expected;            // document written from the tree after reading
  // False when the text is refused as a whole: the tree then keeps its defaults and one problem
  // without a path is reported. A single bad cell leaves this true.
  bool readable;
  // Paths name positions in the input, not in the result: [1,"2",3.5,4,null] reports the indices
  // 1, 2 and 4, while the tree ends up with the values 1 and 4.
  std::vector<std::string> places;  // where problems are reported, in order
};

TEST(PersistenceSaveDocumentTest, ReadingRulesAndMends) {
  // A bad cell keeps its default, a bad list item is left out and a bad group loses its own cells,
  // while the rest is still used. Unknown members are skipped without a problem, but a number too
  // large for a double refuses the whole text even there, so the 3 coins next to 1e400 are not
  // loaded. The padded text is ten bytes over the limit, since its wrapper adds ten characters to
  // kMaxTextBytes.
  const std::vector<ReadCase> cases = {
      {"only coins", R"({"Game":{"Coins":{"Value":250}}})", Doc("0", "250"), true, {}},
      {"empty object", "{}", kFreshSave, true, {}},
      {"full document", Doc("9", "8", "true", "false", "false", "1,2"),
       Doc("9", "8", "true", "false", "false", "1,2"), true, {}},
      {"extra members at every level",
       R"({"Extra":{"Value":1},"Game":{"Bonus":{"Value":3},"Level":{"Value":4,"Note":"x"}},)"
       R"("Settings":{"SoundEnabled":{"Value":false},"Music":true},"Top":[1]})",
       Doc("4", "0", "false", "false"), true, {}},
      {"list in document order", R"({"TutorialData":{"Passed":{"Value":[0,0,3]}}})",
       Doc("0", "0", "false", "true", "true", "0,0,3"), true, {}},
      {"wrong kinds keep their defaults, the rest is used",
       R"({"Game":{"Level":{"Value":"7"},"Coins":{"Value":12},"TutorialShown":{"Value":1}},)"
       R"("Settings":{"SoundEnabled":{"Value":false},"VibrationEnabled":"no"},)"
       R"("TutorialData":{"Passed":{"Value":[1,"2",3.5,4,null]}}})",
       Doc("0", "12", "false", "false", "true", "1,4"), true,
       {"/Game/Level/Value", "/Game/TutorialShown/Value", "/Settings/VibrationEnabled",
        "/TutorialData/Passed/Value/1", "/TutorialData/Passed/Value/2",
        "/TutorialData/Passed/Value/4"}},
      {"fractions are not integers", R"({"Game":{"Level":{"Value":3.0},"Coins":{"Value":2.5}}})",
       kFreshSave, true, {"/Game/Level/Value", "/Game/Coins/Value"}},
      {"numbers beyond int",
       R"({"Game":{"Level":{"Value":2147483648},"Coins":{"Value":-2147483649}},)"
       R"("TutorialData":{"Passed":{"Value":[2147483647,-2147483648,1e30,18446744073709551615]}}})",
       Doc("0", "0", "false", "true", "true", "2147483647,-2147483648"), true,
       {"/Game/Level/Value", "/Game/Coins/Value", "/TutorialData/Passed/Value/2",
        "/TutorialData/Passed/Value/3"}},
      {"group or list of the wrong kind",
       R"({"Game":[1,2],"Settings":{"SoundEnabled":{"Value":false}},"TutorialData":{"Passed":{"Value":5}}})",
       Doc("0", "0", "false", "false"), true, {"/Game", "/TutorialData/Passed/Value"}},
      {"null values", R"({"Game":{"Coins":{"Value":null}},"Settings":null})", kFreshSave, true,
       {"/Game/Coins/Value", "/Settings"}},
      {"not JSON", "hello", kFreshSave, false, {"not JSON"}},
      {"cut short", R"({"Game":{"Level":{"Value":3)", kFreshSave, false, {"not JSON"}},
      {"blank", "  \n", kFreshSave, false, {"not JSON"}},
      {"array root", "[1,2]", kFreshSave, false, {"not a JSON object"}},
      {"number root", "42", kFreshSave, false, {"not a JSON object"}},
      {"text root", R"("Data")", kFreshSave, false, {"not a JSON object"}},
      {"a level below 0 names no level", R"({"Game":{"Level":{"Value":-5},"Coins":{"Value":3}}})",
       Doc("0", "3"), true, {"/Game/Level/Value"}},
      {"number beyond a double in an unknown member", R"({"x":1e400,"Game":{"Coins":{"Value":3}}})",
       kFreshSave, false, {"not readable JSON"}},
      {"negative number beyond a double", R"({"Game":{"Coins":{"Value":-1e309}}})", kFreshSave, false,
       {"not readable JSON"}},
      {"401-digit integer", R"({"Game":{"Coins":{"Value":)" + std::string(401, '9') + "}}}", kFreshSave,
       false, {"not readable JSON"}},
      {"text after a NUL", std::string(R"({"Game":{"Level":{"Value":2}}})") + '\0' + "lost?",
       kFreshSave, false, {"not a text"}},
      {"over a megabyte", "{\"Pad\":\"" + std::string(SaveDocument::kMaxTextBytes, 'x') + "\"}",
       kFreshSave, false, {"too long"}},
      {"nested brackets", std::string(100000, '['), kFreshSave, false, {"nested deeper"}},
      {"brackets inside texts do not count",
       R"({"Note":")" + std::string(100, '[') + R"(","Game":{"Level":{"Value":1}}})", Doc("1", "0"),
       true, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree per case, so that cells missing from the text show their defaults and not values
    // from the case before.
    SaveLoadData d;
    const SaveDocument::ReadResult r = SaveDocument::Read(c.text, d);
    EXPECT_EQ(SaveDocument::Write(d), c.expected);
    EXPECT_EQ(r.readable, c.readable);
    // This has to stop the test, because the loop below indexes problems by the positions in
    // places and would run past the end of a shorter list.
    ASSERT_EQ(r.problems.size(), c.places.size());
    // With start position 0, rfind can match at the very beginning only, so a problem must start
    // with its place while the wording after it stays free.
    for (std::size_t i = 0; i < c.places.size(); ++i)
      EXPECT_EQ(r.problems[i].rfind(c.places[i], 0), 0u) << r.problems[i];
  }
}

TEST(PersistenceSaveDocumentTest, ReadingFillsTheConstructedObjectsSilently) {
  SaveLoadData d;
  // Kept across the read to compare the pointers afterwards: whoever already holds this list has
  // to see the loaded items in it.
  const auto list = d.TutorialData.Passed.Shared();
  int calls = 0;
  d.Game.Level.OnValueChanged.Subscribe([&](int) { ++calls; });
  d.Game.Coins.OnValueChanged.Subscribe([&](int) { ++calls; });
  d.Settings.SoundEnabled.OnValueChanged.Subscribe([&](bool) { ++calls; });
  d.TutorialData.Passed.OnValueChanged.Subscribe([&](const auto&) { ++calls; });

  // The four subscribed cells all get something other than their default (3, 4, false and [5]), so
  // a read that went through SetValue would show up in calls.
  EXPECT_TRUE(SaveDocument::Read(Doc("3", "4", "false", "false", "true", "5"), d).Clean());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(d.TutorialData.Passed.Shared(), list);
  EXPECT_EQ(*list, (std::vector<int>{5}));
  EXPECT_EQ(d.Game.Coins.Value(), 4);
}

}  // namespace
