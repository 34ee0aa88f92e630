// Recording the finger and playing it back: a replay reproduces the recorded run's level
// reports, and a broken replay file stops the run with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ReplayFile.h"
#include "app/RunApp.h"
#include "e2e/CycleDataFixture.h"
#include "e2e/ProcessRunner.h"

namespace fs = std::filesystem;

namespace {

class ReplayTest : public CycleDataFixture {
 protected:
  // A headless run of the test levels with fresh progress each time.
  Options MakeOptions(std::uint64_t levels) {
    Options o = CycleOptions();
    // The counter gives prefs0.db, prefs1.db and so on, so progress saved by a recording run
    // cannot change the level at which its replay starts.
    o.prefsPath = (dir_ / ("prefs" + std::to_string(runs_++) + ".db")).string();
    o.report = true;
    o.levels = levels;
    // Only a ceiling, a little over 333 s at 60 steps a second; the runs are meant to end earlier,
    // through the level count or the end of the replay.
    o.frames = 20000;
    return o;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // Binary mode writes the newlines exactly as given, and the temporary stream is closed before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  int runs_ = 0;
};

}  // namespace

TEST_F(ReplayTest, ARecordedBotRunReplaysToTheSameReportLines) {
  const std::string file = (dir_ / "run.replay").string();
  Options record = MakeOptions(2);
  record.autoplay = true;
  record.recordFile = file;
  std::ostringstream recordedOut, recordedErr;
  ASSERT_EQ(RunApp(record, recordedOut, recordedErr), 0) << recordedErr.str();
  // One report line for each level asked for. Without this check, two empty outputs would compare
  // equal below and prove nothing.
  ASSERT_EQ(e2e::LineCount(recordedOut.str()), 2) << recordedOut.str();
  const std::string text = e2e::ReadWhole(file);
  // The header keeps the seed and whether the bot played. The replaying options do not set
  // autoplay, so this part of the recorded conditions can reach the second run only through the
  // file.
  EXPECT_EQ(text.rfind("rollrun-replay 1\nseed 12345\nautoplay 1\n", 0), 0u) << text;
  // The recording must hold at least one press in the middle of the screen, so the replay has real
  // input to reproduce.
  EXPECT_NE(text.find(" down 360 640\n"), std::string::npos) << text;

  Options replay = MakeOptions(2);
  replay.replayFile = file;
  std::ostringstream replayedOut, replayedErr;
  ASSERT_EQ(RunApp(replay, replayedOut, replayedErr), 0) << replayedErr.str();
  // The whole text is compared, and the report lines include frame counts, so a drift of even one
  // frame fails.
  EXPECT_EQ(replayedOut.str(), recordedOut.str());
  EXPECT_EQ(replayedErr.str(), "");
}

TEST_F(ReplayTest, AHandWrittenTapStartsTheLevelAndTheRunEndsWithTheFile) {
  // Frame 30: well after the first level has loaded; the test level ends 0.5 s after the tap.
  const std::string file = Write("tap.replay",
                                 "rollrun-replay 1\nseed 7\nautoplay 0\n# a tap in the middle of the screen\n"
                                 "30 down 360 640\n31 up 360 640\nend 120\n");
  // Asks for five levels although the file ends at frame 120, so that the end of the file, not the
  // level count, is what stops the run.
  Options o = MakeOptions(5);
  o.replayFile = file;
  std::ostringstream out, err;
  ASSERT_EQ(RunApp(o, out, err), 0) << err.str();
  const std::string line = out.str();
  // The expected text stops just before the frame count, leaving the exact length of the level
  // open.
  EXPECT_EQ(line.rfind("{\"level\":0,\"won\":true,\"coins\":3,\"bonus\":0,\"coins_placed\":0,\"zone\":0,\"frames\":", 0), 0u) << line;
  EXPECT_EQ(e2e::LineCount(line), 1) << "the run stops at the file's last frame: " << line;
}

TEST_F(ReplayTest, ABrokenOrTruncatedReplayFileIsOneErrorLineNamingThePlace) {
  struct Case {
    std::string text;
    std::string expected;  // after "<path>"
  };
  const std::string head = "rollrun-replay 1\nseed 1\nautoplay 0\n";
  // An empty file and a missing end line have no line to blame, so those messages carry no number.
  // The allowed positions reach half a 720x1280 screen beyond each edge: x from -360 to 1080 and y
  // from -640 to 1920, which puts -361 just outside. 3.4e38 is still a finite float, so it passes
  // as a number and only the range check stops it, whereas nan already fails as a number.
  const std::vector<Case> cases = {
      {"", ": empty replay file"},
      {"hello\n", ":1: not a replay file (expected 'rollrun-replay 1')"},
      {"rollrun-replay 9\n", ":1: unsupported replay version '9'"},
      {"rollrun-replay 1\nseed x\n", ":2: expected 'seed N'"},
      {head + "5 down 1 2\n", ": truncated replay file (no 'end' line)"},
      {head + "5 down 1\nend 9\n", ":4: expected 'FRAME down X Y', 'FRAME up X Y' or 'FRAME dt SECONDS'"},
      {head + "5 down 1 nan\nend 9\n", ":4: expected 'FRAME down X Y' with numbers"},
      {head + "5 down 1 2\n4 up 1 2\nend 9\n", ":5: frame 4 comes after frame 5"},
      {head + "0 down 1 2\nend 9\n", ":4: expected a frame number (1 or more), 'end' or a comment, not '0'"},
      {head + "9 dt -1\nend 9\n", ":4: '-1' is not a number of seconds"},
      {head + "5 down 3.4e38 640\n6 dt 0\nend 9\n",
       ":4: position 3.4e38 640 lies off the screen (x from -360 to 1080, y from -640 to 1920)"},
      {head + "5 down 10 10\n6 up -361 10\nend 9\n",
       ":5: position -361 10 lies off the screen (x from -360 to 1080, y from -640 to 1920)"},
      {head + "12 up 1 2\nend 9\n", ":5: end 9 comes before frame 12"},
      {head + "end 9\n3 up 1 2\n", ":5: text after the end line"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string file = Write("broken" + std::to_string(i++) + ".replay", c.text);
    Options o = MakeOptions(1);
    o.replayFile = file;
    std::ostringstream out, err;
    EXPECT_EQ(RunApp(o, out, err), 1) << c.text;
    EXPECT_EQ(err.str(), "rollrun: " + file + c.expected + "\n") << c.text;
    EXPECT_EQ(out.str(), "");
    // A preferences file would show that the game had started before the replay file was fully
    // checked.
    EXPECT_FALSE(fs::exists(o.prefsPath)) << "the run must not start";
  }
  Options o = MakeOptions(1);
  // A missing file is caught by the check of the option paths, so this message names the option,
  // unlike the rows above, which begin with the path.
  o.replayFile = (dir_ / "absent.replay").string();
  std::ostringstream out, err;
  EXPECT_EQ(RunApp(o, out, err), 1);
  EXPECT_EQ(err.str(), "rollrun: --replay " + o.replayFile + ": no such file\n");
  // A folder read directly (not through the command line's checks) is an error, not a throw.
  std::string error;
  EXPECT_FALSE(ReplayFile::Read(dir_.string(), error));
  EXPECT_EQ(error, dir_.string() + ": is a folder, not a replay file");
}

TEST_F(ReplayTest, ABotRunOnAPackagedLevelReplaysToTheSameReportOnSmallerAndLargerScreens) {
  // The bot steers by dragging; its drags, scaled with the screen, must swerve the same.
  auto packaged = [&](std::uint64_t levels) {
    Options o = MakeOptions(levels);
    o.dataDir = ROLLRUN_DATA_DIR;
    // The fixture's options are made for the test levels; the packaged level has to run without
    // any extra types.
    o.extraTypes = nullptr;
    return o;
  };
  const std::string file = (dir_ / "bot.replay").string();
  Options record = packaged(1);
  record.autoplay = true;
  record.recordFile = file;
  std::ostringstream recordedOut, recordedErr;
  ASSERT_EQ(RunApp(record, recordedOut, recordedErr), 0) << recordedErr.str();
  ASSERT_EQ(e2e::LineCount(recordedOut.str()), 1) << recordedOut.str();

  // Both sizes keep the 9 to 16 shape of 720x1280, at scales of 0.625 and 1.5, so only the scale
  // of the drags changes and not the layout's proportions.
  for (Options::ScreenSize size : {Options::ScreenSize{450, 800}, Options::ScreenSize{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Options replay = packaged(1);
    replay.replayFile = file;
    replay.size = size;
    std::ostringstream replayedOut, replayedErr;
    ASSERT_EQ(RunApp(replay, replayedOut, replayedErr), 0) << replayedErr.str();
    // Both replays are held against the same single recording, so they must also agree with each
    // other.
    EXPECT_EQ(replayedOut.str(), recordedOut.str());
  }
}
