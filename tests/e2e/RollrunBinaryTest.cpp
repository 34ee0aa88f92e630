// Runs the built program the way a player or a script would and checks what it prints and
// how it exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/services/PrefStore.h"
#include "e2e/ProcessRunner.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a child process, once or more per test, and judges it by its exit
// code, what it printed on stdout and stderr, and the files it left behind. The fixture gives
// every test a fresh temporary directory and a preference path inside it, so no test sees
// another's save. The codes expected here are 0 for a clean end, 1 for a run that failed, 2 for a
// wrong command line and 3 for a missing display. Tests that need a different environment bypass
// the fixture's helper and hand their own entries to the process runner.
class RollrunBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rollrun_bin_XXXXXX";
    // mkdtemp replaces the X's in the array itself, so the template must be a writable local and
    // dir_ can only be taken from it afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Only the path is set and no file is created, so a test that later finds the file knows the
    // program made it.
    prefs_ = (dir_ / "prefs.db").string();
  }
  // GoogleTest also calls this when an ASSERT ends the test body early, so the directory goes on
  // failure too.
  void TearDown() override { fs::remove_all(dir_); }

  // Uses the runner's defaults: offscreen video, dummy audio and a 60 second limit. A child killed
  // at the limit reports exit code -1, so a hang fails every exit code check here.
  static e2e::ProcessResult Run(const std::vector<std::string>& args) {
    return e2e::RunProcess(ROLLRUN_BINARY, args);
  }
  // Creates the parent folders first because ofstream does not, and replaces an existing file. The
  // stream is a temporary that closes at the end of its statement, so the text is on disk before a
  // child starts.
  void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_;
  std::string prefs_;
};

}  // namespace

TEST_F(RollrunBinaryTest, WrongCommandLineExitsTwoWithOneLineOnStderr) {
  // Each entry is one complete argument list. The fourth ends where the value of --frames should
  // stand.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--frames", "abc"},
      {"--frames", "-3"},
      {"--headless", "--frames"},
      {"--at", "1"},
      {"--screenshot", "x.png"},
      {"--levels", "zero"},
      {"--headless", "stray"},
  };
  for (const auto& args : cases) {
    std::string shown;
    // All cases share one test, so the joined arguments, such as "--frames abc ", tell which one
    // failed.
    for (const auto& a : args) shown += a + " ";
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(e2e::LineCount(r.err), 1) << shown << "-> " << r.err;
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means "starts with".
    EXPECT_EQ(r.err.rfind("rollrun: ", 0), 0u) << shown << "-> " << r.err;
  }
  // One message is pinned word for word, including its newline. The loop above checks only the
  // shape.
  EXPECT_EQ(Run({"--frames", "abc"}).err, "rollrun: --frames: 'abc' is not a non-negative integer\n");
}

TEST_F(RollrunBinaryTest, HelpPrintsUsageAndExitsZero) {
  auto r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Usage: rollrun"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
}

TEST_F(RollrunBinaryTest, UnreadablePreferenceFileIsKeptAsideAndTheRunSavesInAFreshOne) {
  const std::string garbage = "this is not a preference database\n";
  Write(prefs_, garbage);
  auto r = Run({"--headless", "--frames", "3", "--prefs", prefs_, "--data", ROLLRUN_DATA_DIR});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The single line on stderr is a notice, not a failure: the exit code above is still 0.
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(prefs_ + ".unusable"), std::string::npos) << r.err;
  EXPECT_EQ(e2e::ReadWhole(prefs_ + ".unusable"), garbage);
  // Opened only after the child has exited, so the two never hold the file at the same time.
  PrefStore fresh(prefs_);
  EXPECT_TRUE(fresh.Ok()) << fresh.Error();
}

TEST_F(RollrunBinaryTest, HeadlessRunOfTheGameQuitsCleanlyWithNothingOnStdout) {
  auto r = Run({"--headless", "--frames", "5", "--prefs", prefs_, "--data", ROLLRUN_DATA_DIR});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(prefs_));
}

TEST_F(RollrunBinaryTest, BrokenSceneListExitsOneWithItsOneLineError) {
  const fs::path data = dir_ / "data";
  // The JSON stops before its closing bracket and brace, so the file exists but cannot be parsed.
  Write(data / "scenes.json", "{\"scenes\": [\"scenes/main.json\"");
  auto r = Run({"--headless", "--frames", "5", "--prefs", prefs_, "--data", data.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  // Pins the program name and the full path of the list, and leaves the wording of the parse error
  // open.
  EXPECT_EQ(r.err.rfind("rollrun: " + (data / "scenes.json").string() + ": ", 0), 0u) << r.err;
}

TEST_F(RollrunBinaryTest, MainSceneWithoutASaveSystemExitsOneInsteadOfCrashing) {
  auto r = Run({"--headless", "--frames", "5", "--prefs", prefs_, "--data", ROLLRUN_TEST_DATA_DIR "/app/nosave"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("scenes/main.json: the main scene has a GameC but no SaveLoadSystem"), std::string::npos)
      << r.err;
}

TEST_F(RollrunBinaryTest, HeadlessScreenshotWritesThePngOfThatFrameAndQuits) {
  const fs::path png = dir_ / "s.png";
  // No --frames is given, so the run has to end by itself once the picture is written.
  auto r = Run({"--headless", "--prefs", prefs_, "--data", ROLLRUN_TEST_DATA_DIR "/app/minimal", "--screenshot",
                png.string(), "--at", "0.25"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string bytes = e2e::ReadWhole(png);
  // A PNG starts with an 8-byte signature whose bytes 1 to 3 spell "PNG". The ASSERT also keeps
  // substr from throwing on an empty file.
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST_F(RollrunBinaryTest, ScreenshotThatCannotBeWrittenOrIsNeverReachedIsOneErrorLine) {
  const std::string data = ROLLRUN_TEST_DATA_DIR "/app/minimal";
  // The folder "missing" is never created, so the file cannot be opened for writing.
  const std::string unwritable = (dir_ / "missing" / "s.png").string();
  auto r = Run({"--headless", "--prefs", prefs_, "--data", data, "--screenshot", unwritable, "--at", "0"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(unwritable), std::string::npos) << r.err;

  const std::string late = (dir_ / "late.png").string();
  // Three frames end the run long before the requested time of 10.
  r = Run({"--headless", "--frames", "3", "--prefs", prefs_, "--data", data, "--screenshot", late, "--at", "10"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("no screenshot written"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(late));
}

TEST_F(RollrunBinaryTest, HeadlessFrameBenchDrawsOffscreenAndPrintsItsFiguresAsOneLine) {
  auto r = Run({"--headless", "--bench-frames", "5", "--prefs", prefs_, "--data", ROLLRUN_TEST_DATA_DIR "/app/minimal"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(e2e::LineCount(r.out), 1) << r.out;
  // The comma after 5 makes the number match whole, so 50 would not pass. The timings differ
  // between machines, so only their keys are checked.
  for (const char* key : {"\"bench_frames\":5,", "\"median_ms\":", "\"p99_ms\":", "\"triangles_max\":", "\"startup_ms\":"})
    EXPECT_NE(r.out.find(key), std::string::npos) << key << " in " << r.out;
}

TEST_F(RollrunBinaryTest, MissingFontIsOneErrorLineNamingIt) {
  const std::string font = (dir_ / "no-such-font.ttf").string();
  auto r = Run({"--frames", "2", "--prefs", prefs_, "--data", ROLLRUN_TEST_DATA_DIR "/app/minimal", "--font", font});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(font), std::string::npos) << r.err;
}

TEST_F(RollrunBinaryTest, WithoutADisplayTheWindowRunSaysSoInsteadOfRunningUnseen) {
  // No driver asked for and no display: SDL would quietly fall back to drawing nowhere.
  const std::vector<std::string> noDisplay = {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="};
  const std::string data = ROLLRUN_TEST_DATA_DIR "/app/minimal";
  // Called directly because these entries must replace the offscreen driver that the runner sets
  // by default.
  auto r = e2e::RunProcess(ROLLRUN_BINARY, {"--frames", "2", "--prefs", prefs_, "--data", data}, noDisplay);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;

  // The check reports on stdout, while the window run above reports on stderr. Both exit with 3.
  r = e2e::RunProcess(ROLLRUN_BINARY, {"--check-display"}, noDisplay);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(e2e::LineCount(r.out), 1) << r.out;
  // Asked for explicitly, the offscreen driver is a display (tests, screenshots).
  r = Run({"--check-display"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(RollrunBinaryTest, LevelOptionsWithoutAGameControllerSaySoAndRunOn) {
  auto r = Run({"--headless", "--frames", "2", "--prefs", prefs_, "--data", ROLLRUN_TEST_DATA_DIR "/app/minimal",
                "--autoplay", "--levels", "2", "--report"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Two lines are expected, though the wording of only one is checked.
  EXPECT_EQ(e2e::LineCount(r.err), 2) << r.err;
  EXPECT_NE(r.err.find("no game controller"), std::string::npos) << r.err;
}

TEST_F(RollrunBinaryTest, WindowRunOnTheOffscreenDriverQuitsAfterItsFrames) {
  auto r = Run({"--frames", "3", "--prefs", prefs_, "--data", ROLLRUN_TEST_DATA_DIR "/app/minimal"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(prefs_));
}

TEST_F(RollrunBinaryTest, WindowRunWithNoAudioDriverAskedForPrintsNothing) {
  // Without a sound card SDL's ALSA probing would print its errors; with one, sound just works.
  auto r = e2e::RunProcess(ROLLRUN_BINARY, {"--frames", "3", "--prefs", prefs_, "--data", ROLLRUN_TEST_DATA_DIR "/app/minimal"},
                           {"SDL_AUDIODRIVER="});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(RollrunBinaryTest, InterruptedEndlessHeadlessRunQuitsCleanly) {
  // No --frames: the run goes on until SIGTERM, which must still end it with exit code 0. The
  // preference file appears once the run has taken over the signal (however slow the machine),
  // so the signal is sent then, not after a guessed delay.
  const std::string script = std::string("\"") + ROLLRUN_BINARY + "\" --headless --prefs \"" + prefs_ +
                             "\" --data \"" + ROLLRUN_TEST_DATA_DIR "/app/minimal\" & pid=$!; "
                             "while [ ! -e \"" + prefs_ + "\" ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done; "
                             "kill -TERM $pid; wait $pid";
  // The shell ends with the status of its last command, wait, and so passes on the program's own
  // exit code. A program that SIGTERM simply killed would show as 143 (128 + 15).
  auto r = e2e::RunProcess("/bin/sh", {"-c", script});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(RollrunBinaryTest, WithoutPrefsOnlyAPlayersRunUsesTheOnePreferenceFolder) {
  // The folder does not exist yet, so whatever appears under it came from the child. Pointing
  // XDG_DATA_HOME there also keeps a developer's real save out of the test.
  const fs::path home = dir_ / "xdg";
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + home.string()};
  const std::string data = ROLLRUN_TEST_DATA_DIR "/app/minimal";
  // Each flag is tried alone, since either one must be enough to keep the run out of the player's
  // folder.
  for (const char* flag : {"--headless", "--autoplay"}) {
    SCOPED_TRACE(flag);
    auto r = e2e::RunProcess(ROLLRUN_BINARY, {flag, "--frames", "1", "--data", data}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(home / "rollrun")) << "a bot or headless run left the player's progress alone";
  }
  auto r = e2e::RunProcess(ROLLRUN_BINARY, {"--frames", "1", "--data", data}, env);  // the window
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(home / "rollrun" / "prefs.db"));
  // The program's folder must appear once in the path, not nested inside itself.
  EXPECT_FALSE(fs::exists(home / "rollrun" / "rollrun"));
}

TEST_F(RollrunBinaryTest, ALevelSceneThatFailsToLoadMidRunExitsOne) {
  const fs::path data = dir_ / "data";
  // Works on a copy, because the next step overwrites one of its scenes.
  fs::copy(ROLLRUN_DATA_DIR, data, fs::copy_options::recursive);
  // Only the level's own file is cut short. The scene list stays valid, so the run gets past the
  // start and fails when it loads the level.
  Write(data / "scenes" / "level1.json", "{\"name\": \"Level1\", \"nodes\": [");
  auto r = Run({"--headless", "--autoplay", "--report", "--levels", "3", "--frames", "600", "--prefs", prefs_,
                "--data", data.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(e2e::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("level1.json"), std::string::npos) << r.err;
}
