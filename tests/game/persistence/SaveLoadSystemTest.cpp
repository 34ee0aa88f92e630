/*
 * Runs a SaveLoadSystem in a World frame by frame and checks when the save tree reaches the
 * preference store under the key "Data". Changing a cell of SLS::Data() asks the registered system
 * to save: the first request writes at once and starts a cooldown, later ones are noted and
 * written together when it ends. Other tests cover events that write a noted request early, and
 * the backup keys that keep unreadable stored text. SaveLoadSystem::Instance is static and holds
 * one system, so a test's world must be gone before another world's system can register.
 */
#include "game/persistence/SaveLoadSystem.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveDocument.h"

namespace {

// The frame time is fixed, so a cooldown of one second takes about 60 steps and the timing tests
// do not depend on the clock.
constexpr float kFrame = 1.0f / 60.0f;

// Document text with the given level and coins, everything else at its default. Built as text:
// setting cells of a scratch tree would send save requests to the registered system.
std::string Doc(int level, int coins) {
  return R"({"Game":{"Level":{"Value":)" + std::to_string(level) + R"(},"Coins":{"Value":)" +
         std::to_string(coins) +
         R"(},"TutorialShown":{"Value":false}},"Settings":{"SoundEnabled":{"Value":true},)"
         R"("VibrationEnabled":{"Value":true}},"TutorialData":{"Passed":{"Value":[]}}})";
}

// Writes are counted on the store itself: every handed-over write is made durable and counted.
class PersistenceSaveLoadSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { world_.GetServices().Log().SetEcho(false); }

  PrefStore& Prefs() { return world_.GetServices().Prefs(); }
  std::uint64_t Writes() {
    // The flush has to come first: a write that was handed over but is not yet durable would be
    // missing from the count.
    Prefs().Flush();
    return Prefs().DurableWrites();
  }
  // The fallback cannot be mistaken for a document, so a missing key never passes for a stored
  // text.
  std::string Stored() { return Prefs().GetString("Data", "<absent>"); }
  SaveLoadSystem& Create(float saveDelay = 1, SceneNode* parent = nullptr) {
    SceneNode& n = world_.CreateNode("SaveLoadSystem", parent);
    auto& s = n.AddComponent<SaveLoadSystem>();
    // Loading and registration have already happened inside AddComponent, so this delay affects
    // later saves only.
    s.SetSaveDelay(saveDelay);
    return s;
  }
  // Steps frames until the write count exceeds `writes`; returns the frames taken (0: never).
  int FramesUntilWriteAfter(std::uint64_t writes, int maxFrames) {
    // Writes() flushes in every frame, so the result is the frame in which the system handed the
    // write over.
    for (int f = 1; f <= maxFrames; ++f) {
      world_.Step(kFrame);
      if (Writes() > writes) return f;
    }
    return 0;
  }

  World world_;
};

TEST_F(PersistenceSaveLoadSystemTest, FirstStartUsesDefaultsAndStoresTheFirstChangeAtOnce) {
  SaveLoadSystem& s = Create();
  EXPECT_EQ(SaveLoadSystem::Instance.Get(), &s);
  // A system on a node without a parent ends up in the persistent scene, unlike the nested one in
  // the next test.
  EXPECT_EQ(&s.Node().GetScene(), &world_.PersistentScene());
  EXPECT_EQ(&SLS::Data(), s.Data());
  EXPECT_EQ(SaveDocument::Write(SLS::Data()), Doc(0, 0));
  // Loading defaults stores nothing; the key appears with the first change.
  EXPECT_FALSE(Prefs().HasKey("Data"));

  SLS::Data().Game.Level.SetValue(1);
  EXPECT_EQ(Writes(), 1u);
  EXPECT_EQ(Stored(), Doc(1, 0));
}

TEST_F(PersistenceSaveLoadSystemTest, LoadsTheStoredTreeAndRegistersOnlyWithoutALiveSystem) {
  // Has to be stored before Create, since the tree is loaded while the component is being added.
  // Level is missing here and therefore stays at 0.
  Prefs().SetString("Data", R"({"Game":{"Coins":{"Value":250}}})");
  SaveLoadSystem& first = Create();
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 250);
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 0);

  // A second one (here nested, so it stays in its scene) loads its own copy and is never used.
  SceneNode& holder = world_.CreateNode("Holder");
  SaveLoadSystem& second = Create(1, &holder);
  EXPECT_EQ(SaveLoadSystem::Instance.Get(), &first);
  ASSERT_NE(second.Data(), nullptr);
  EXPECT_NE(second.Data(), first.Data());
  EXPECT_EQ(second.Data()->Game.Coins.Value(), 250);
  EXPECT_EQ(&second.Node().GetScene(), &world_.ActiveScene());

  world_.Destroy(first.Node());
  // The registration ends with the Destroy call itself, not with the step that follows.
  EXPECT_FALSE(SaveLoadSystem::Instance.IsLive());
  world_.Step(kFrame);
  SaveLoadSystem& third = Create();
  EXPECT_EQ(SaveLoadSystem::Instance.Get(), &third);
}

TEST_F(PersistenceSaveLoadSystemTest, AChangeIsSavedBeforeListenersHearOfIt) {
  // Without a delay each change is written at once, so the listener can compare the stored text
  // with the value it was given. With a cooldown, the change to 6 would still be waiting when the
  // listener runs.
  Create(0);
  auto& coins = SLS::Data().Game.Coins;
  std::vector<std::string> seen;
  coins.OnValueChanged.Subscribe([&](int v) { seen.push_back(std::to_string(v) + " " + Stored()); });

  // The cell already holds 0, so this neither requests a save nor calls the listener.
  coins.SetValue(0);
  EXPECT_EQ(Writes(), 0u);
  EXPECT_TRUE(seen.empty());
  coins.SetValue(5);
  coins.SetValue(6);
  EXPECT_EQ(seen, (std::vector<std::string>{"5 " + Doc(0, 5), "6 " + Doc(0, 6)}));

  // Items changed in place reach the next document but request nothing by themselves.
  const auto writes = Writes();
  SLS::Data().TutorialData.Passed.Value().push_back(2);
  EXPECT_EQ(Writes(), writes);
  // An explicit save writes without any cell having changed, which is how a list edited in place
  // gets stored.
  SLS::Save();
  EXPECT_NE(Stored().find(R"("Passed":{"Value":[2]})"), std::string::npos);
}

TEST_F(PersistenceSaveLoadSystemTest, BurstIsWrittenOnceAtOnceAndOnceWhenTheCooldownEnds) {
  Create(1);
  auto& coins = SLS::Data().Game.Coins;
  // The first request finds the system idle: it is written immediately and starts the cooldown of
  // one second.
  coins.SetValue(coins.Value() + 1);
  EXPECT_EQ(Writes(), 1u);
  EXPECT_EQ(Stored(), Doc(0, 1));
  // Nineteen more within half a second.
  for (int i = 0; i < 19; ++i) {
    world_.Step(kFrame);
    coins.SetValue(coins.Value() + 1);
  }
  EXPECT_EQ(Writes(), 1u);
  // 19 of about 60 frames are already spent, so the write is due after roughly 41 more. The bounds
  // below allow one frame either way for rounding in the summed float times.
  const int frames = FramesUntilWriteAfter(1, 120);
  EXPECT_GE(frames + 19, 59);  // about one second of summed frame times after the first write
  EXPECT_LE(frames + 19, 61);
  EXPECT_EQ(Writes(), 2u);
  EXPECT_EQ(Stored(), Doc(0, 20));
  // Nothing was requested during the second cooldown: it ends quietly.
  EXPECT_EQ(FramesUntilWriteAfter(2, 180), 0);
}

TEST_F(PersistenceSaveLoadSystemTest, NoDelayMeansEveryRequestWrites) {
  for (float saveDelay : {0.0f, -1.0f}) {
    SCOPED_TRACE(saveDelay);
    // A world of its own per delay starts with a write count of zero. The fixture's world_ holds
    // no system in this test, so the local one is the one that registers.
    World world;
    world.GetServices().Log().SetEcho(false);
    world.CreateNode("S").AddComponent<SaveLoadSystem>().SetSaveDelay(saveDelay);
    auto& level = SLS::Data().Game.Level;
    // Five changes within one frame and a sixth after a step must give six writes, so neighbouring
    // requests are not merged.
    for (int i = 1; i <= 5; ++i) level.SetValue(i);
    world.Step(kFrame);
    level.SetValue(6);
    world.GetServices().Prefs().Flush();
    EXPECT_EQ(world.GetServices().Prefs().DurableWrites(), 6u);
    EXPECT_EQ(world.GetServices().Prefs().GetString("Data"), Doc(6, 0));
  }
}

TEST_F(PersistenceSaveLoadSystemTest, ImmediateSaveDuringCooldownWritesAndClearsTheRequest) {
  Create(1);
  auto& coins = SLS::Data().Game.Coins;
  coins.SetValue(1);
  for (int i = 0; i < 10; ++i) world_.Step(kFrame);
  coins.SetValue(2);  // noted for the cooldown's end
  SLS::Save();
  // One write came from the change to 1 and one from Save(), which took the noted 2 along.
  EXPECT_EQ(Writes(), 2u);
  EXPECT_EQ(Stored(), Doc(0, 2));
  EXPECT_EQ(FramesUntilWriteAfter(2, 180), 0);  // the noted request went with the immediate write

  // An immediate save during a cooldown leaves two timers counting down the one shared delay, so
  // the next noted request waits only about half a cooldown.
  coins.SetValue(3);  // idle again: written at once, first timer
  for (int i = 0; i < 10; ++i) world_.Step(kFrame);
  SLS::Save();        // second timer, delay back to a full second
  coins.SetValue(4);
  // Write 3 came from the change to 3 and write 4 from Save(). Starting from a full second, two
  // timers take 2/60 s off in every frame, so the wait is 60 / 2 = 30 frames, give or take one.
  const int frames = FramesUntilWriteAfter(4, 120);
  EXPECT_GE(frames, 29);
  EXPECT_LE(frames, 31);
  EXPECT_EQ(Stored(), Doc(0, 4));
}

TEST_F(PersistenceSaveLoadSystemTest, PendingRequestIsWrittenOnQuitBackgroundOrDestruction) {
  struct Case {
    const char* name;
    std::function<void(World&, SaveLoadSystem&)> act;
  };
  // Each action has to write the noted request itself, because no frame is stepped after it that
  // could end the cooldown.
  const std::vector<Case> cases = {
      {"quit", [](World& w, SaveLoadSystem&) { w.GetServices().OnApplicationQuit.Invoke(); }},
      {"background", [](World& w, SaveLoadSystem&) { w.GetServices().OnApplicationPause.Invoke(true); }},
      {"destroyed", [](World& w, SaveLoadSystem& s) { w.DestroyImmediate(s.Node()); }},
      {"deactivated", [](World&, SaveLoadSystem& s) { s.Node().SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    PrefStore& prefs = world.GetServices().Prefs();
    auto& s = world.CreateNode("S").AddComponent<SaveLoadSystem>();
    SLS::Data().Game.Coins.SetValue(1);
    SLS::Data().Game.Coins.SetValue(2);
    world.GetServices().OnApplicationPause.Invoke(false);  // coming back changes nothing
    world.Step(kFrame);
    // The 1 was written at once and the 2 is still waiting: a single frame is far shorter than the
    // default delay of one second.
    EXPECT_EQ(prefs.GetString("Data"), Doc(0, 1));
    // In the destroyed case s refers to a dead component after this call. The checks below use
    // prefs, which belongs to the services of the world and lives on.
    c.act(world, s);
    EXPECT_EQ(prefs.GetString("Data"), Doc(0, 2));
    prefs.Flush();
    EXPECT_EQ(prefs.DurableWrites(), 2u);
    world.GetServices().OnApplicationQuit.Invoke();  // nothing pending any more: no write
    prefs.Flush();
    EXPECT_EQ(prefs.DurableWrites(), 2u);
  }
}

TEST_F(PersistenceSaveLoadSystemTest, ReactivatedSystemIsIdleAndWritesAtOnce) {
  SaveLoadSystem& s = Create(1);
  SLS::Data().Game.Coins.SetValue(1);
  s.Node().SetActive(false);  // its cooldown timer ends with the node's routines
  s.Node().SetActive(true);
  // No frame has passed since the first write, so if the old cooldown were still running, this
  // change would only be noted and the count would stay at 1.
  SLS::Data().Game.Coins.SetValue(2);
  EXPECT_EQ(Writes(), 2u);
  EXPECT_EQ(Stored(), Doc(0, 2));
}

TEST_F(PersistenceSaveLoadSystemTest, PendingRequestSurvivesWorldTeardownOnDisk) {
  // The process id keeps test runs that share the temporary directory apart.
  const auto path = std::filesystem::temp_directory_path() /
                    ("rollrun_sls_" + std::to_string(::getpid()) + ".prefs");
  std::filesystem::remove(path);
  {
    World world;
    // The store has to be replaced before the component is added, because the system loads from
    // whichever store is set at that moment.
    world.GetServices().SetPrefs(std::make_unique<PrefStore>(path.string()));
    world.CreateNode("S").AddComponent<SaveLoadSystem>();
    SLS::Data().Game.Level.SetValue(4);
    // The 4 was written at once, while the 5 is only noted. It reaches the file during the
    // teardown of the world, so the system has to write before the store closes.
    SLS::Data().Game.Level.SetValue(5);
  }
  EXPECT_FALSE(SaveLoadSystem::Instance);
  {
    PrefStore reopened(path.string());
    ASSERT_TRUE(reopened.Ok()) << reopened.Error();
    EXPECT_EQ(reopened.GetString("Data"), Doc(5, 0));
  }
  std::filesystem::remove(path);
  // SQLite uses these two side files in write-ahead mode; removing a file that does not exist is
  // no error.
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}

TEST_F(PersistenceSaveLoadSystemTest, UnreadableTextIsKeptAsideAndDefaultsAreUsed) {
  struct Case {
    std::string stored;
    std::string loaded;  // document of the loaded tree
    std::string warning;  // part of the one warning
  };
  // The third text is valid JSON with one bad cell. Its level 3 is loaded, yet the whole text is
  // kept aside too, because the next save replaces "x" with a number.
  const std::vector<Case> cases = {
      {"{\"Game\":{\"Level\":{\"Value\":3", Doc(0, 0), "not JSON"},
      {"[3,4]", Doc(0, 0), "not a JSON object"},
      {R"({"Game":{"Level":{"Value":3},"Coins":{"Value":"x"}}})", Doc(3, 0), "/Game/Coins/Value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    World world;
    DebugLog& log = world.GetServices().Log();
    log.SetEcho(false);
    PrefStore& prefs = world.GetServices().Prefs();
    prefs.SetString("Data", c.stored);
    world.CreateNode("S").AddComponent<SaveLoadSystem>();
    EXPECT_EQ(SaveDocument::Write(SLS::Data()), c.loaded);
    EXPECT_EQ(prefs.GetString(SaveLoadSystem::UnreadableDataKey), c.stored);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(c.warning));
    EXPECT_TRUE(log.Contains("\"Data\""));

    SLS::Data().Game.Coins.SetValue(9);
    SLS::Data().Game.Level.SetValue(3);
    // The 9 coins were written at once. In the first two cases the level went from 0 to 3 and
    // waits for this quit; in the third it was 3 already, so nothing is pending and Doc(3, 9) is
    // stored by then.
    world.GetServices().OnApplicationQuit.Invoke();
    EXPECT_EQ(prefs.GetString("Data"), Doc(3, 9));
    EXPECT_EQ(prefs.GetString(SaveLoadSystem::UnreadableDataKey), c.stored);
  }
}

TEST_F(PersistenceSaveLoadSystemTest, EveryIncidentKeepsItsOwnBackupAndTheEarliestStay) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("rollrun_sls_backups_" + std::to_string(::getpid()) + ".prefs");
  std::filesystem::remove(path);
  // Acts out one program start over the same file: stores a text if one is given, then creates the
  // system that loads it. The world ends with the call, which closes the store before the next
  // start opens it.
  auto start = [&](const std::string& stored, std::string* warning) {
    World world;
    DebugLog& log = world.GetServices().Log();
    log.SetEcho(false);
    world.GetServices().SetPrefs(std::make_unique<PrefStore>(path.string()));
    if (!stored.empty()) world.GetServices().Prefs().SetString("Data", stored);
    world.CreateNode("S").AddComponent<SaveLoadSystem>();
    world.CreateNode("second").AddComponent<SaveLoadSystem>();  // unregistered: stays quiet
    // Leaves the lambda here if the log is empty, before front() is called on it.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
    *warning = log.Entries().front().message;
  };
  std::string warning;
  const std::vector<std::string> keys = {"Data.unreadable", "Data.unreadable.2", "Data.unreadable.3",
                                         "Data.unreadable.4", "Data.unreadable.5"};
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    start("broken " + std::to_string(i), &warning);
    // Starts 1 to 4 use the keys at index 0 to 3. Starts 5, 6 and 7 all give min(i, 5) - 1 = 4, so
    // they share the last key and overwrite each other there until "broken 7" remains.
    const std::string& key = keys[std::min<std::size_t>(i, keys.size()) - 1];
    EXPECT_NE(warning.find("\"" + key + "\""), std::string::npos) << warning;
  }
  start("", &warning);  // the same text again (nothing was saved): kept once, same key
  EXPECT_NE(warning.find("\"Data.unreadable.5\""), std::string::npos) << warning;
  {
    PrefStore prefs(path.string());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(prefs.GetString(keys[i]), "broken " + std::to_string(i + 1));
    EXPECT_EQ(prefs.GetString(keys[4]), "broken 7");
  }
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}

TEST_F(PersistenceSaveLoadSystemTest, AStoredValueThatIsNotATextIsKeptAsideAndReplaced) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("rollrun_sls_blob_" + std::to_string(::getpid()) + ".prefs");
  std::filesystem::remove(path);
  {
    // PrefStore creates the table and the row, and is closed again before the raw connection below
    // opens the file.
    PrefStore prefs(path.string());
    prefs.SetString("Data", Doc(3, 4));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The cast keeps the bytes and changes only their storage type. The content is still a complete
  // document, yet the system loads defaults and keeps the bytes under the backup key.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = CAST(value AS BLOB) WHERE key = 'Data'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    World world;
    DebugLog& log = world.GetServices().Log();
    log.SetEcho(false);
    world.GetServices().SetPrefs(std::make_unique<PrefStore>(path.string()));
    world.CreateNode("S").AddComponent<SaveLoadSystem>();
    EXPECT_TRUE(log.Contains("stored as a BLOB"));
    EXPECT_EQ(SaveDocument::Write(SLS::Data()), Doc(0, 0));
    PrefStore& prefs = world.GetServices().Prefs();
    EXPECT_EQ(prefs.GetString(SaveLoadSystem::UnreadableDataKey), Doc(3, 4)) << "recoverable by hand";
    SLS::Data().Game.Coins.SetValue(1);
    prefs.Flush();
    // The first save puts a text in place of the BLOB, so GetString finds an ordinary document
    // again.
    EXPECT_EQ(Doc(0, 1), prefs.GetString("Data"));
  }
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}

}  // namespace
