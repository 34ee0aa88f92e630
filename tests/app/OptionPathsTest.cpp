/*
 * Checks that file and folder options are examined before a run begins, and that the examination
 * itself leaves no trace. One test sends bad paths through the full command line and expects exit
 * code 1 with one line of error; the other calls the check directly with usable paths. Both
 * compare a listing of the temporary folder from before and after, which reveals any file created
 * or removed on the way.
 */
#include "app/OptionPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunApp.h"

namespace fs = std::filesystem;

namespace {

class OptionPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rollrun_paths_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Serves as a file where a folder is wanted, and as an existing file for the options that read
    // one.
    std::ofstream(dir_ / "file.txt") << "text";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(e.path().string());
    // Directory iteration has no fixed order, so two listings of the same folder compare equal
    // only once sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

}  // namespace

TEST_F(OptionPathsTest, EveryPathThatCannotWorkStopsTheRunBeforeItStartsWithOneLine) {
  const std::string d = dir_.string();
  const std::string file = d + "/file.txt";
  const std::string data = ROLLRUN_TEST_DATA_DIR "/app/minimal";
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // the whole line, or its start when the system's words follow
    // Defaults to true, so only the rows that end in the system's own words need to say otherwise.
    bool exact = true;
  };
  // The rows tell apart a missing file, a missing parent folder, a parent that is a file, and a
  // folder given as a file. /dev/null exists but is a device, not a regular file. /proc accepts no
  // new files even from root, so those rows hold whichever user runs the tests; they stop at the
  // open bracket because the system's reason follows it.
  const std::vector<Case> cases = {
      {{"--replay", d}, "rollrun: --replay " + d + ": is a folder, not a file"},
      {{"--replay", d + "/absent.replay"}, "rollrun: --replay " + d + "/absent.replay: no such file"},
      {{"--font", d}, "rollrun: --font " + d + ": is a folder, not a file"},
      {{"--font", d + "/absent.ttf"}, "rollrun: --font " + d + "/absent.ttf: no such file"},
      {{"--data", d + "/absent"}, "rollrun: --data " + d + "/absent: no such folder"},
      {{"--data", file}, "rollrun: --data " + file + ": is not a folder"},
      {{"--data", d}, "rollrun: --data " + d + ": holds no scenes.json (give the game's data folder, data/ in the repository)"},
      {{"--prefs", d}, "rollrun: --prefs " + d + ": is a folder, not a file"},
      {{"--prefs", d + "/absent/p.db"}, "rollrun: --prefs " + d + "/absent/p.db: folder " + d + "/absent does not exist"},
      {{"--prefs", file + "/p.db"}, "rollrun: --prefs " + file + "/p.db: " + file + " is not a folder"},
      {{"--prefs", "/dev/null"}, "rollrun: --prefs /dev/null: is not a regular file"},
      {{"--prefs", "/proc/p.db"}, "rollrun: --prefs /proc/p.db: cannot write in folder /proc (", false},
      {{"--record", d}, "rollrun: --record " + d + ": is a folder, not a file"},
      {{"--record", d + "/absent/r.replay"}, "rollrun: --record " + d + "/absent/r.replay: folder " + d + "/absent does not exist"},
      {{"--screenshot", d, "--at", "0"}, "rollrun: --screenshot " + d + ": is a folder, not a file"},
      {{"--screenshot", "/proc/s.png", "--at", "0"}, "rollrun: --screenshot /proc/s.png: cannot write in folder /proc (", false},
  };
  // Taken once for all rows, so a file left by one row also fails the rows after it.
  const std::vector<std::string> before = Listing();
  for (const Case& c : cases) {
    // If a bad path slipped through, the run would still end after one frame without opening a
    // window.
    std::vector<std::string> args = {"rollrun", "--headless", "--frames", "1"};
    // Usable data and the run's own preference file (which must never be created), unless the
    // case names its own.
    auto names = [&c](const char* option) { return std::find(c.args.begin(), c.args.end(), option) != c.args.end(); };
    if (!names("--data")) args.insert(args.end(), {"--data", data});
    if (!names("--prefs")) args.insert(args.end(), {"--prefs", d + "/run.db"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Built only after `args` is complete, since a later insertion could move the strings and
    // leave these pointers dangling.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(code, 1) << shown;
    EXPECT_EQ(out.str(), "") << shown;
    const std::string line = err.str();
    ASSERT_FALSE(line.empty()) << shown;
    // The first newline must also be the last character, which means exactly one finished line.
    // For \"abc\\n\" the position is 3 and the size 4.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << shown << "-> " << line;
    if (c.exact)
      EXPECT_EQ(line, c.expected + "\n") << shown;
    else
      EXPECT_EQ(line.rfind(c.expected, 0), 0u) << shown << "-> " << line;
    EXPECT_EQ(Listing(), before) << shown << ": the run must not start nor leave a file";
  }
}

TEST_F(OptionPathsTest, UsablePathsPassAndLeaveNothingBehind) {
  // Has to exist beforehand, because a recording into a missing folder is refused.
  fs::create_directories(dir_ / "out");
  std::ofstream(dir_ / "out" / "old.png") << "old";
  Options o;
  o.dataDir = ROLLRUN_TEST_DATA_DIR "/app/minimal";
  o.prefsPath = (dir_ / "new.db").string();
  o.replayFile = (dir_ / "file.txt").string();
  // Plain text passes as both font and replay: the check asks whether a path can be used, not
  // whether its content is valid.
  o.fontPath = (dir_ / "file.txt").string();
  o.recordFile = (dir_ / "out" / "r.replay").string();
  o.screenshotFile = (dir_ / "out" / "old.png").string();
  const std::vector<std::string> before = Listing();
  EXPECT_EQ(OptionPaths::Check(o), "");
  EXPECT_EQ(Listing(), before);
  // The listing compares names only, so an emptied file would go unnoticed there; the size of
  // \"old\" shows that its three bytes survived.
  EXPECT_EQ(fs::file_size(dir_ / "out" / "old.png"), 3u) << "an existing file is not truncated by the check";
}
