#include "core/services/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh directory per test so that files of other tests or earlier runs never interfere.
class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("rollrun_prefs_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name = "prefs.db") const { return (dir_ / name).string(); }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(PrefStoreTest, ValuesSurviveReopenWithTheirKind) {
  const std::string longText(300, 'x');
  const std::string withNul("a\0b", 3);
  const std::string json = R"({"GameData":{"Level":3,"Coins":120},"Name":"Žluťoučký kůň"})";
  {
    PrefStore store(File());
    ASSERT_TRUE(store.Ok()) << store.Error();
    store.SetString("Data", json);
    store.SetString("Long", longText);
    store.SetString("Empty", "");
    store.SetString("Nul", withNul);
    store.SetString("Digits", "42");
    store.SetInt("Max", INT_MAX);
    store.SetInt("Min", INT_MIN);
    store.SetInt("Zero", 0);
    store.SetInt("AH_GA_Level", 7);
    store.SetString("Switch", "text first");
    store.SetInt("Switch", 5);  // a key takes the kind of its last write
    store.SetInt("Gone", 1);
    store.DeleteKey("Gone");
    // Reads see writes at once, before anything reached the disk.
    EXPECT_EQ(store.GetInt("AH_GA_Level"), 7);
    EXPECT_FALSE(store.HasKey("Gone"));
  }  // no Flush: the destructor drains the queue

  PrefStore store(File());
  ASSERT_TRUE(store.Ok()) << store.Error();
  EXPECT_EQ(store.GetString("Data"), json);
  EXPECT_EQ(store.GetString("Long"), longText);
  EXPECT_TRUE(store.HasKey("Empty"));
  EXPECT_EQ(store.GetString("Empty", "def"), "");
  EXPECT_EQ(store.GetString("Nul"), withNul);
  EXPECT_EQ(store.GetInt("Max"), INT_MAX);
  EXPECT_EQ(store.GetInt("Min"), INT_MIN);
  EXPECT_TRUE(store.HasKey("Zero"));
  EXPECT_EQ(store.GetInt("Zero", -1), 0);
  EXPECT_EQ(store.GetInt("Switch"), 5);
  EXPECT_FALSE(store.HasKey("Gone"));
  EXPECT_FALSE(store.HasKey("Missing"));
  EXPECT_EQ(store.GetInt("Missing", 1), 1);
  EXPECT_EQ(store.GetString("Missing", "none"), "none");
  // Cross-kind reads: texts are never parsed as numbers; integers read as their decimal text.
  EXPECT_EQ(store.GetInt("Digits", -9), -9);
  EXPECT_EQ(store.GetInt("Data", -9), -9);
  EXPECT_EQ(store.GetString("AH_GA_Level"), "7");
  EXPECT_EQ(store.GetString("Min"), std::to_string(INT_MIN));
}

TEST_F(PrefStoreTest, ValuesOfOtherKindsReadAsAbsentButAreReported) {
  {
    PrefStore store(File());
    store.SetString("Data", "x");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE prefs SET value = x'00ff41' WHERE key = 'Data';"
                         "INSERT INTO prefs VALUES ('Real', 2.5), ('Huge', 9000000000)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  PrefStore store(File());
  ASSERT_TRUE(store.Ok()) << store.Error();
  EXPECT_FALSE(store.HasKey("Data"));
  const struct {
    const char* key;
    std::string kind, bytes;
  } cases[] = {{"Data", "a BLOB of 3 bytes", std::string("\0\xff" "A", 3)},
               {"Real", "a REAL value", "2.5"},
               {"Huge", "an integer beyond int", "9000000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const PrefStore::ForeignValue* f = store.Foreign(c.key);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, c.kind);
    EXPECT_EQ(f->bytes, c.bytes);
  }
  store.SetString("Data", "new");
  EXPECT_EQ(store.Foreign("Data"), nullptr);
}

TEST_F(PrefStoreTest, InstancesOpeningABrandNewFileAtOnceBothWork) {
  for (int round = 0; round < 10; ++round) {
    const std::string path = File("race" + std::to_string(round) + ".db");
    std::string errors[2];
    std::vector<std::thread> openers;
    for (int i = 0; i < 2; ++i)
      openers.emplace_back([&, i] {
        PrefStore store(path);
        if (!store.Ok()) errors[i] = store.Error();
        store.SetInt("k" + std::to_string(i), i);
      });
    for (auto& t : openers) t.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    PrefStore after(path);
    EXPECT_EQ(after.GetInt("k0", -1), 0);
    EXPECT_EQ(after.GetInt("k1", -1), 1);
  }
}

TEST_F(PrefStoreTest, WritesAreAppliedInOrder) {
  constexpr int kWrites = 2000;
  {
    PrefStore store(File());
    ASSERT_TRUE(store.Ok()) << store.Error();
    for (int i = 1; i <= kWrites; ++i) {
      store.SetInt("Counter", i);
      if (i % 100 == 0) store.SetString("Marker", "m" + std::to_string(i));  // breaks up merging
    }
    store.SetInt("Reborn", 1);
    store.DeleteKey("Reborn");
    store.SetString("Reborn", "back");
    store.SetInt("Dead", 1);
    store.DeleteKey("Dead");
    store.Flush();
    const std::uint64_t calls = kWrites + kWrites / 100 + 5;
    EXPECT_EQ(store.DurableWrites(), calls);
    EXPECT_EQ(store.FailedWrites(), 0u);
    EXPECT_LE(store.Commits(), calls);
    EXPECT_GE(store.Commits(), 1u);
  }
  PrefStore store(File());
  EXPECT_EQ(store.GetInt("Counter"), kWrites);
  EXPECT_EQ(store.GetString("Marker"), "m" + std::to_string(kWrites));
  EXPECT_EQ(store.GetString("Reborn"), "back");
  EXPECT_FALSE(store.HasKey("Dead"));
}

TEST_F(PrefStoreTest, FlushMakesWritesVisibleToOtherConnections) {
  PrefStore store(File());
  ASSERT_TRUE(store.Ok()) << store.Error();
  store.SetString("Data", "{\"a\":1}");
  store.SetInt("AH_GA_Level", 3);
  store.Flush();
  EXPECT_EQ(store.DurableWrites(), 2u);
  EXPECT_EQ(store.FlushCount(), 1u);

  // A raw connection, opened while the store is still alive, reads what was committed.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, value, typeof(value) FROM prefs ORDER BY key", -1, &q, nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  while (sqlite3_step(q) == SQLITE_ROW) {
    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) + "=" +
                   reinterpret_cast<const char*>(sqlite3_column_text(q, 1)) + ":" +
                   reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  EXPECT_EQ(rows, (std::vector<std::string>{"AH_GA_Level=3:integer", "Data={\"a\":1}:text"}));

  PrefStore second(File());
  EXPECT_EQ(second.GetInt("AH_GA_Level"), 3);
}

TEST_F(PrefStoreTest, UnusableFileIsReportedLeftAloneAndStoreWorksInMemory) {
  std::mt19937 rng(7);
  std::string noise(4096, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  std::string headerOnly = std::string("SQLite format 3\0", 16) + std::string(84, '\x01');

  struct Case {
    const char* name;
    std::string contents;  // written to the file first; empty: no file, unreachable directory
  };
  const std::vector<Case> cases = {
      {"random bytes", noise},
      {"plain text", "Data={\"GameData\":{}}\n"},
      {"damaged header", headerOnly},
      {"missing directory", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.contents.empty() ? File("no/such/dir/prefs.db") : File("bad.db");
    if (!c.contents.empty()) std::ofstream(path, std::ios::binary) << c.contents;
    {
      PrefStore store(path);
      EXPECT_FALSE(store.Ok());
      EXPECT_EQ(store.Error().rfind(path + ": ", 0), 0u) << store.Error();
      EXPECT_GT(store.Error().size(), path.size() + 2);
      EXPECT_EQ(store.Error().find('\n'), std::string::npos);
      EXPECT_EQ(store.Path(), path);
      store.SetString("Data", "{}");
      store.SetInt("AH_GA_Level", 2);
      EXPECT_EQ(store.GetString("Data"), "{}");
      EXPECT_EQ(store.GetInt("AH_GA_Level"), 2);
      store.Flush();  // returns at once: nothing to wait for
      EXPECT_EQ(store.DurableWrites(), 0u);
    }
    if (!c.contents.empty()) {
      EXPECT_EQ(ReadAll(path), c.contents);
      EXPECT_FALSE(fs::exists(path + "-wal"));
      EXPECT_FALSE(fs::exists(path + "-journal"));
    } else {
      EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
    }
  }
}

TEST_F(PrefStoreTest, ForeignDatabaseWithIncompatibleTableIsNotModified) {
  const std::string path = File();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, amount REAL); INSERT INTO prefs VALUES ('x', 1.5)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string before = ReadAll(path);

  {
    PrefStore store(path);
    EXPECT_FALSE(store.Ok());
    EXPECT_EQ(store.Error().rfind(path + ": ", 0), 0u) << store.Error();
    store.SetInt("k", 1);
  }
  EXPECT_EQ(ReadAll(path), before);
}

TEST_F(PrefStoreTest, InlineStoreMakesEachWriteDurableBeforeTheCallReturns) {
  PrefStore store(File(), PrefStore::WriteMode::Inline);
  ASSERT_TRUE(store.Ok()) << store.Error();
  store.SetString("Data", "{\"a\":1}");
  EXPECT_EQ(store.DurableWrites(), 1u);
  store.SetInt("AH_GA_Level", 3);
  store.SetInt("AH_GA_Level", 4);
  store.SetInt("Gone", 1);
  store.DeleteKey("Gone");
  EXPECT_EQ(store.DurableWrites(), 5u);
  EXPECT_EQ(store.Commits(), 5u);  // nothing waits in a queue, so nothing is merged
  EXPECT_EQ(store.FlushCount(), 0u);

  // Another connection sees every write while the store is still open, without a Flush.
  PrefStore second(File(), PrefStore::WriteMode::Inline);
  EXPECT_EQ(second.GetString("Data"), "{\"a\":1}");
  EXPECT_EQ(second.GetInt("AH_GA_Level"), 4);
  EXPECT_FALSE(second.HasKey("Gone"));
}

TEST_F(PrefStoreTest, InMemoryStoreBehavesLikeAFileStore) {
  PrefStore store;
  EXPECT_TRUE(store.Ok()) << store.Error();
  EXPECT_EQ(store.Path(), "");
  store.SetInt("AH_GA_Level", 4);
  store.SetString("Data", "{}");
  EXPECT_EQ(store.GetInt("AH_GA_Level"), 4);
  store.Flush();
  EXPECT_EQ(store.DurableWrites(), 2u);
  EXPECT_EQ(store.KeyCount(), 2u);
}

}  // namespace
