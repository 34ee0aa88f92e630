// Writes grouped into one batch reach the file together: a process killed at any moment leaves
// every write of a batch or none of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/services/PrefStore.h"

namespace fs = std::filesystem;

namespace {

class PrefStoreBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("rollrun_batch_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File() const { return (dir_ / "prefs.db").string(); }
  fs::path dir_;
};

// Number at the end of "coins 12" / "look 12".
int Serial(const std::string& text) {
  const auto space = text.rfind(' ');
  return space == std::string::npos ? -1 : std::stoi(text.substr(space + 1));
}

TEST_F(PrefStoreBatchTest, BatchIsReadableAtOnceAndCommittedAsOneTransaction) {
  for (PrefStore::WriteMode mode : {PrefStore::WriteMode::Inline, PrefStore::WriteMode::Background}) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      PrefStore store(File(), mode);
      ASSERT_TRUE(store.Ok()) << store.Error();
      {
        PrefStore::Batch outer(store);
        store.SetString("Data", "coins 1");
        {
          PrefStore::Batch inner(store);  // nested: only the outer commit hands the group over
          store.SetString("Shop", "look 1");
        }
        EXPECT_EQ(store.GetString("Shop"), "look 1");  // readable before the commit
        store.Flush();
        EXPECT_EQ(store.DurableWrites(), 0u);
      }
      store.Flush();
      EXPECT_EQ(store.DurableWrites(), 2u);
      EXPECT_EQ(store.Commits(), 1u);
      store.SetString("Data", "coins 2");  // writes outside a batch go on as before
      store.Flush();
      EXPECT_EQ(store.Commits(), 2u);
    }
    PrefStore reopened(File());
    EXPECT_EQ(reopened.GetString("Data"), "coins 2");
    EXPECT_EQ(reopened.GetString("Shop"), "look 1");
  }
}

// A batch the disk refuses (it is full) is retried when there is room again, still as one
// transaction: the pair never reaches the file one write at a time.
TEST_F(PrefStoreBatchTest, ARefusedBatchIsRetriedAsOneTransaction) {
  for (PrefStore::WriteMode mode : {PrefStore::WriteMode::Inline, PrefStore::WriteMode::Background}) {
    SCOPED_TRACE(mode == PrefStore::WriteMode::Inline ? "inline" : "background");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      PrefStore store(File(), mode);
      ASSERT_TRUE(store.Ok()) << store.Error();
      store.SetString("Data", "coins 0");
      store.Flush();
      store.LimitPages(4);
      const std::string big(64 * 1024, 's');
      {
        PrefStore::Batch batch(store);
        store.SetString("Data", "coins 1");
        store.SetString("Shop", big);
      }
      store.Flush();
      ASSERT_EQ(store.UnsavedKeys(), 2u);
      const std::uint64_t commits = store.Commits();
      store.LimitPages(0);
      store.Flush();
      EXPECT_EQ(store.UnsavedKeys(), 0u);
      EXPECT_EQ(store.Commits(), commits + 1) << "both keys in one commit";
    }
    PrefStore reopened(File());
    EXPECT_EQ(reopened.GetString("Data"), "coins 1");
    EXPECT_EQ(reopened.GetString("Shop"), std::string(64 * 1024, 's'));
  }
}

// A child process writes pairs in batches as fast as it can and is killed without warning at
// growing moments; each time the file must hold a matching pair.
TEST_F(PrefStoreBatchTest, KillAtAnyMomentLeavesBothWritesOrNeither) {
  int killedMidway = 0;
  for (int round = 0; round < 16; ++round) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const PrefStore::WriteMode mode = round % 2 ? PrefStore::WriteMode::Background : PrefStore::WriteMode::Inline;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PrefStore store(File(), mode);
      if (!store.Ok()) ::_exit(2);
      for (int i = 1; i < 1000000; ++i) {
        PrefStore::Batch batch(store);
        store.SetString("Data", "coins " + std::to_string(i));
        store.SetString("Shop", "look " + std::to_string(i));
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    killedMidway += WIFSIGNALED(status);
    PrefStore after(File(), PrefStore::WriteMode::Inline);
    ASSERT_TRUE(after.Ok()) << after.Error();
    ASSERT_EQ(after.HasKey("Data"), after.HasKey("Shop")) << "round " << round;
    if (after.HasKey("Data")) {
      EXPECT_EQ(Serial(after.GetString("Data")), Serial(after.GetString("Shop"))) << "round " << round;
    }
  }
  EXPECT_GT(killedMidway, 12);  // the kills really came while the child was writing
}

}  // namespace
