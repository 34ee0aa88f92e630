/*
 * Checks that a preference store backed by SQLite keeps what it was given, by writing through one
 * store and reading back through a second one or a raw SQLite connection. Reads are answered from
 * memory at once, while the file catches up either in the background, where Flush waits for it, or
 * inline within each call. The later tests make the file unusable, unwritable, full, removed or
 * replaced, and expect values to stay readable and to be saved again where that is possible. The
 * inner blocks matter: a store has to be destroyed before its file is reopened as the next start
 * would find it.
 */
#include "core/services/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/SmallDisk.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory per test so that files of other tests or earlier runs never interfere.
class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs running side by side apart, and the test name keeps the
    // tests of one program apart. The folder is still emptied first, as a process id can come
    // round again.
    dir_ = fs::temp_directory_path() /
           ("rollrun_prefs_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name = "prefs.db") const { return (dir_ / name).string(); }

  // Reads in binary mode so that the bytes can be compared exactly. A file that cannot be opened
  // gives an empty string.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(PrefStoreTest, ValuesSurviveReopenWithTheirKind) {
  const std::string longText(300, 'x');
  // The length is given because a string built from the literal alone would end at the zero byte
  // and hold just "a".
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
  // The fallback differs from the stored value, so an empty text that was lost would read as
  // "def". The zero below is told from a missing key in the same way, by a fallback of -1.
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
  // The store above is closed by now, so a raw connection can plant values of kinds that the
  // store's own setters do not write.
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
  // The BLOB literal is split before the A because A is a hex digit and would be taken into the
  // \xff escape. Its length of 3 keeps the leading zero byte. 9000000000 is a valid SQLite integer
  // but lies beyond the int maximum of 2147483647.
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
  // An ordinary write takes the key over, and the record of the foreign value goes with it.
  store.SetString("Data", "new");
  EXPECT_EQ(store.Foreign("Data"), nullptr);
}

TEST_F(PrefStoreTest, OfTwoInstancesOpeningOneFileAtOnceOneSavesAndTheOtherSaysItCannot) {
  // Which thread wins depends on timing, so the race is run ten times, each on a new file.
  for (int round = 0; round < 10; ++round) {
    const std::string path = File("race" + std::to_string(round) + ".db");
    std::string errors[2];
    std::vector<std::thread> openers;
    std::atomic<int> open{0};
    for (int i = 0; i < 2; ++i)
      openers.emplace_back([&, i] {
        PrefStore store(path);
        if (!store.Ok()) errors[i] = store.Error();
        store.SetInt("k" + std::to_string(i), i);
        store.Flush();
        // Each thread holds its store until the other has flushed too. Without this wait one store
        // could close before the other opened, and both would be able to save. It also means that
        // Flush has to return in the store that cannot save, or the test would hang.
        ++open;
        while (open < 2) std::this_thread::yield();  // both alive at once
      });
    for (auto& t : openers) t.join();
    // Exactly one of the two error texts must be empty; two successes and two failures both fail
    // here.
    ASSERT_NE(errors[0].empty(), errors[1].empty()) << errors[0] << " / " << errors[1];
    const int saver = errors[0].empty() ? 0 : 1;
    EXPECT_NE(errors[1 - saver].find("runs without saving"), std::string::npos) << errors[1 - saver];
    // Both stores were destroyed when their threads ended, so this one can take the file and
    // report Ok.
    PrefStore after(path);
    EXPECT_TRUE(after.Ok()) << after.Error();
    // The fallback of -1 matters when thread 0 wins, since its stored value is 0.
    EXPECT_EQ(after.GetInt("k" + std::to_string(saver), -1), saver);
    EXPECT_FALSE(after.HasKey("k" + std::to_string(1 - saver))) << "the last writer does not win";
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
    // These two keys end in opposite states, so a merge that dropped or reordered a delete would
    // show: Reborn must exist after the reopen and Dead must not.
    store.SetInt("Reborn", 1);
    store.DeleteKey("Reborn");
    store.SetString("Reborn", "back");
    store.SetInt("Dead", 1);
    store.DeleteKey("Dead");
    store.Flush();
    // 2000 counter writes, 20 markers and the 5 calls on Reborn and Dead make 2025. Writes merged
    // in the queue still count one by one as durable, whereas the number of commits depends on
    // timing and can only be bounded.
    const std::uint64_t calls = kWrites + kWrites / 100 + 5;
    EXPECT_EQ(store.DurableWrites(), calls);
    EXPECT_EQ(store.FailedWrites(), 0u);
    EXPECT_LE(store.Commits(), calls);
    EXPECT_GE(store.Commits(), 1u);
  }
  PrefStore store(File());
  EXPECT_EQ(store.GetInt("Counter"), kWrites);
  // The last marker is written at i = 2000, a multiple of 100, so it carries the full count.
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
  // The typeof column shows the kind SQLite really stored. The value alone would not, because
  // sqlite3_column_text turns the integer 3 into text as well.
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

  // The first store is still open, so only reading is checked here.
  PrefStore second(File());
  EXPECT_EQ(second.GetInt("AH_GA_Level"), 3);
}

TEST_F(PrefStoreTest, AnUnusableFileIsKeptAsideByteForByteAndAFreshOneSaves) {
  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(4096, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  // A correct 16-byte SQLite signature, its closing zero included, followed by 84 bytes of
  // nonsense up to the 100 bytes of a database header. Looking at the signature alone would accept
  // this file.
  std::string headerOnly = std::string("SQLite format 3\0", 16) + std::string(84, '\x01');
  // Builds a real database from the given SQL and returns its bytes. The scratch file is removed
  // first so that tables of an earlier call do not clash, and the connection is closed before the
  // file is read.
  auto database = [&](const char* sql) {
    const std::string scratch = File("scratch.db");
    fs::remove(scratch);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return ReadAll(scratch);
  };

  struct Case {
    const char* name;
    std::string contents;
  };
  const std::vector<Case> cases = {
      {"random bytes", noise},
      {"plain text", "Data={\"GameData\":{}}\n"},
      {"damaged header", headerOnly},
      {"prefs is a view", database("CREATE TABLE t (key, value); CREATE VIEW prefs AS SELECT key, value FROM t")},
      {"prefs lacks the columns",
       database("CREATE TABLE prefs (name TEXT, amount REAL); INSERT INTO prefs VALUES ('x', 1.5)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File("bad.db");
    // The prefix also matches what the previous case left beside the file, such as
    // bad.db.unusable, which would otherwise be mistaken for this case's copy.
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("bad.db", 0) == 0) fs::remove(e.path());
    std::ofstream(path, std::ios::binary) << c.contents;
    {
      PrefStore store(path);
      EXPECT_TRUE(store.Ok()) << store.Error();
      EXPECT_EQ(store.KeptAside(), path + ".unusable");
      store.SetString("Data", "{}");
      store.Flush();
      EXPECT_EQ(store.DurableWrites(), 1u);
      EXPECT_EQ(store.FailedWrites(), 0u);
    }
    EXPECT_EQ(ReadAll(path + ".unusable"), c.contents);
    // The second opening finds the fresh file in order, so nothing is set aside this time.
    PrefStore reread(path);
    EXPECT_EQ(reread.GetString("Data"), "{}");
    EXPECT_EQ(reread.KeptAside(), "");
  }
}

TEST_F(PrefStoreTest, AFileThatCannotBeReplacedIsReadLeftAloneAndTheStoreWorksInMemory) {
  {
    PrefStore seed(File());
    seed.SetString("Data", "{\"kept\":1}");
  }
  const std::string before = ReadAll(File());
  struct Case {
    const char* name;
    std::string path;
    bool readOnly;  // the file and its folder are made read-only; else the folder is missing
  };
  const std::vector<Case> cases = {
      {"missing folder", File("no/such/dir/prefs.db"), false},
      {"read-only folder and file", File(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.readOnly) {
      fs::permissions(c.path, fs::perms::owner_read);
      // The folder keeps its execute right, without which the file in it could not be reached even
      // for reading.
      fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
      // Root may write in spite of the modes, and then the case proves nothing. The rights are
      // given back before the skip, because it leaves the test at once and TearDown has to delete
      // the folder.
      if (::access(dir_.c_str(), W_OK) == 0) {
        fs::permissions(dir_, fs::perms::owner_all);
        GTEST_SKIP() << "running with rights that ignore file modes (root)";
      }
    }
    {
      PrefStore store(c.path);
      EXPECT_FALSE(store.Ok());
      // Searching backwards from position 0 can match only at the start, so the message must begin
      // with the path. It must also fit on one line.
      EXPECT_EQ(store.Error().rfind(c.path + ": ", 0), 0u) << store.Error();
      EXPECT_EQ(store.Error().find('\n'), std::string::npos);
      // The read-only file still supplies its values; with the folder missing there is nothing to
      // load.
      EXPECT_EQ(store.GetString("Data"), c.readOnly ? "{\"kept\":1}" : "");
      store.SetString("Data", "{}");
      EXPECT_EQ(store.GetString("Data"), "{}");
      store.Flush();  // returns at once: nothing to wait for
      EXPECT_EQ(store.DurableWrites(), 0u);
    }
    // The rights come back before the comparison and the clean-up, which need them.
    fs::permissions(dir_, fs::perms::owner_all);
    if (c.readOnly) {
      fs::permissions(c.path, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(ReadAll(c.path), before);
    } else {
      // The store must not create the missing folders on its own.
      EXPECT_FALSE(fs::exists(fs::path(c.path).parent_path()));
    }
  }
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
  // One text, two writes of the level, and the write and delete of Gone make five. In the
  // background mode the two level writes could have shared a commit.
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
  // With no file behind it the store still counts its writes as durable, so code that waits on
  // Flush or reads the counters works unchanged.
  EXPECT_EQ(store.DurableWrites(), 2u);
  EXPECT_EQ(store.KeyCount(), 2u);
}

}  // namespace

// The log grows by each commit; once the disk cannot hold more of it, folding it back into the
// file and truncating it gives the refused write its room, so saving goes on without a loss.
TEST_F(PrefStoreTest, AWriteRefusedForAFullLogIsMadeAfterTheLogIsTruncated) {
  for (const auto mode : {PrefStore::WriteMode::Background, PrefStore::WriteMode::Inline}) {
    SCOPED_TRACE(mode == PrefStore::WriteMode::Inline ? "inline" : "background");
    const std::string path = File(mode == PrefStore::WriteMode::Inline ? "inline.db" : "background.db");
    {
      // Declared before the store, so it is destroyed after it and the limit still holds while the
      // store closes. The block ends before the file is read again without the limit.
      SmallDisk disk(16 * 1024);  // room for three or four pages of log
      PrefStore store(path, mode);
      // A Flush after each write keeps the writes from being merged. Forty separate commits need
      // far more log than the disk holds, so the log has to be truncated several times on the way.
      for (int level = 1; level <= 40; ++level) {
        store.SetInt("AH_GA_Level", level);
        store.Flush();
      }
      // A write that succeeds after the truncation is not counted as failed.
      EXPECT_EQ(store.FailedWrites(), 0u) << store.LastWriteError();
      EXPECT_EQ(store.UnsavedKeys(), 0u);
    }
    PrefStore reread(path);
    EXPECT_EQ(reread.GetInt("AH_GA_Level"), 40);
  }
}

TEST_F(PrefStoreTest, AWriteRefusedForWantOfRoomIsWrittenAgainOnceThereIsRoom) {
  for (const auto mode : {PrefStore::WriteMode::Background, PrefStore::WriteMode::Inline}) {
    SCOPED_TRACE(mode == PrefStore::WriteMode::Inline ? "inline" : "background");
    const std::string path = File(mode == PrefStore::WriteMode::Inline ? "inline.db" : "background.db");
    {
      PrefStore store(path, mode);
      store.SetInt("AH_GA_Level", 1);
      store.Flush();
      // Four pages of about 4 KB hold some 16 KB, so the 64 KB text below cannot fit.
      store.LimitPages(4);  // the disk is nearly full
      const std::string progress(64 * 1024, 'p');
      store.SetString("Data", progress);
      store.Flush();
      // The exact number is left open, since a refused write may be tried more than once. The
      // unsaved count goes by key, so it stays at 1 however many attempts fail.
      EXPECT_GE(store.FailedWrites(), 1u);
      EXPECT_EQ(store.UnsavedKeys(), 1u);
      EXPECT_EQ(store.GetString("Data"), progress) << "kept in memory meanwhile";
      store.LimitPages(0);  // room again: the next write takes the unsaved one along
      store.SetInt("AH_GA_Level", 2);
      store.Flush();
      EXPECT_EQ(store.UnsavedKeys(), 0u);
      // A refusal that a Flush alone makes good: the retry does not wait for a new write.
      store.LimitPages(4);  // no smaller than the file is now: it cannot grow
      // Twice the earlier text, 128 KB, so it cannot fit into the room the first one took.
      store.SetString("Data", progress + progress);
      store.Flush();
      EXPECT_EQ(store.UnsavedKeys(), 1u);
      store.LimitPages(0);
      store.Flush();
      EXPECT_EQ(store.UnsavedKeys(), 0u);
    }
    PrefStore reread(path);
    EXPECT_EQ(reread.GetString("Data"), std::string(128 * 1024, 'p'));
    EXPECT_EQ(reread.GetInt("AH_GA_Level"), 2);
  }
}

// A preference file removed or replaced while the game runs: the next write (or the flush at
// quit) notices and makes a file at the path again with every value, so the next start has
// all progress; a file that took its place is kept aside byte for byte.
TEST_F(PrefStoreTest, AFileRemovedOrReplacedWhileOpenIsMadeAgainWithEveryValue) {
  const std::string other = File("other.db");
  {
    // This store is closed at the end of its block, so the bytes read below are those of a
    // finished file. The key OnlyInBackup would give it away if values of the replacing file were
    // ever mixed into the running store.
    PrefStore backup(other);
    backup.SetString("Data", "{\"old\":1}");
    backup.SetInt("OnlyInBackup", 9);
  }
  const std::string replacement = ReadAll(other);
  struct Case {
    const char* name;
    bool replace;    // another file is renamed onto the path; else the file is removed
    bool journals;   // the -wal and -shm files go too
    bool writeLast;  // a write follows the removal; else only the flush at quit sees it
  };
  const Case cases[] = {
      {"removed, then written", false, false, true},
      {"removed with its journals, then written", false, true, true},
      {"removed after the last write", false, false, false},
      {"replaced, then written", true, false, true},
  };
  for (const auto mode : {PrefStore::WriteMode::Background, PrefStore::WriteMode::Inline}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode == PrefStore::WriteMode::Inline ? ", inline" : ", background"));
      const std::string path = File("prefs.db");
      // Clears the journals and the .replaced copy of the previous case along with the file
      // itself.
      for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind("prefs.db", 0) == 0) fs::remove(e.path());
      {
        PrefStore store(path, mode);
        store.SetInt("AH_GA_Level", 7);
        store.SetString("Gone", "x");
        store.SetString("Data", "{\"coins\":1}");
        // The deleted key checks that the file is made again from the current values and not from
        // a replay of old writes.
        store.DeleteKey("Gone");
        store.Flush();
        if (c.replace) {
          // The copy goes to another name first and is then renamed onto the path. This puts a
          // different file there in one step, while the store's open connection still refers to
          // the old one. Copying straight onto the path would overwrite the contents of the file
          // the store has open.
          fs::copy_file(other, File("staged.db"));
          fs::rename(File("staged.db"), path);
        } else {
          fs::remove(path);
          for (const char* suffix : {"-wal", "-shm"}) {
            // When the journals stay, the new file is made at a path that still has the old log
            // beside it, and that log must not spoil it.
            if (c.journals) fs::remove(path + suffix);
          }
        }
        // Without this write nothing is pending, so the Flush itself has to notice that the file
        // is gone.
        if (c.writeLast) store.SetString("Data", "{\"coins\":2}");
        store.Flush();
        EXPECT_EQ(store.UnsavedKeys(), 0u);
        EXPECT_EQ(store.FailedWrites(), 0u) << store.LastWriteError();
      }
      PrefStore reread(path);
      EXPECT_TRUE(reread.Ok()) << reread.Error();
      EXPECT_EQ(reread.GetString("Data"), c.writeLast ? "{\"coins\":2}" : "{\"coins\":1}");
      EXPECT_EQ(reread.GetInt("AH_GA_Level"), 7);
      EXPECT_FALSE(reread.HasKey("Gone"));
      EXPECT_FALSE(reread.HasKey("OnlyInBackup"));
      // Just the level and Data remain, which also rules out stray keys not named above.
      EXPECT_EQ(reread.KeyCount(), 2u);
      if (c.replace) {
        // The file that was put in place must survive unchanged under the new name.
        EXPECT_EQ(ReadAll(path + ".replaced"), replacement);
      }
    }
  }
}

// A file another instance of the game made at the path after ours was removed is theirs: this
// store writes nothing there and counts its progress as unsaved.
TEST_F(PrefStoreTest, AFileThatAnotherInstanceMadeInPlaceOfOursIsLeftToIt) {
  PrefStore store(File());
  store.SetString("Data", "{\"mine\":1}");
  store.Flush();
  fs::remove(File());
  // Removing the file leaves the path free, so this second store opens a new one and can save,
  // although the first store is still alive. In the test before, the replacing file was not open
  // in any store, which is why it could be moved aside there.
  PrefStore theirs(File());
  ASSERT_TRUE(theirs.Ok()) << theirs.Error();
  theirs.SetString("Data", "{\"theirs\":1}");
  theirs.Flush();
  store.SetString("Data", "{\"mine\":2}");
  store.Flush();
  // The newer value of Data lives on in this store's memory only, and the message names the cause.
  EXPECT_EQ(store.UnsavedKeys(), 1u);
  EXPECT_NE(store.LastWriteError().find("another instance"), std::string::npos) << store.LastWriteError();
  // Moving the file aside would take it away from the store that is using it.
  EXPECT_FALSE(fs::exists(File() + ".replaced"));
  PrefStore reader(File());
  EXPECT_EQ(reader.GetString("Data"), "{\"theirs\":1}");
}
