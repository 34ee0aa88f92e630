/*
 * Checks how command line arguments become an Options value, a help text or an error. Each test
 * hands its arguments to a small helper that builds an argv and returns the parse result, whose
 * kind says whether options or text are meaningful. The error table pins the wording that users
 * see, so changing a message means changing its row here too.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLineResult Parse(std::vector<std::string> args) {
  // The first entry is the program name, which a parser skips; without it the first real argument
  // would be lost.
  std::vector<const char*> argv{"rollrun"};
  // These pointers refer to the strings in `args`, which is taken by value and therefore outlives
  // the parse call.
  for (const auto& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(AppCommandLineTest, ReadsEveryOption) {
  // Covers both ways to give a value: --data=/d uses the equals sign, the others a separate
  // argument. --screenshot and --at appear together because either one alone is an error.
  auto r = Parse({"--headless", "--frames", "5", "--prefs", "/tmp/p.db", "--data=/d", "--seed", "42",
                  "--levels", "3", "--report", "--autoplay", "--screenshot", "s.png", "--at", "1.5",
                  "--size", "1080x1920", "--qa"});
  // Stops here on a failed parse, with the parser's own words as the reason, instead of reporting
  // every option below as wrong.
  ASSERT_EQ(r.kind, CommandLineResult::Kind::Run) << r.text;
  const Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 5u);
  EXPECT_EQ(o.prefsPath, "/tmp/p.db");
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.levels, 3u);
  EXPECT_TRUE(o.report);
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.screenshotFile, "s.png");
  EXPECT_EQ(o.screenshotAt, 1.5);
  // Asserted because the next lines dereference the optional.
  ASSERT_TRUE(o.size.has_value());
  EXPECT_EQ(o.size->width, 1080);
  EXPECT_EQ(o.size->height, 1920);
  EXPECT_TRUE(o.qa);
}

TEST(AppCommandLineTest, DefaultsLeaveEverythingUnset) {
  auto r = Parse({});
  ASSERT_EQ(r.kind, CommandLineResult::Kind::Run) << r.text;
  EXPECT_FALSE(r.options.headless);
  // Unset means no limit, which differs from a limit of zero frames.
  EXPECT_FALSE(r.options.frames.has_value());
  EXPECT_FALSE(r.options.seed.has_value());
  EXPECT_TRUE(r.options.prefsPath.empty());
  EXPECT_TRUE(r.options.dataDir.empty());
  EXPECT_FALSE(r.options.size.has_value());
  EXPECT_FALSE(r.options.qa) << "the QA console is for testers only";
  // Zero frames is a valid request: load, then quit at once.
  EXPECT_EQ(Parse({"--frames", "0"}).options.frames, 0u);
}

TEST(AppCommandLineTest, HelpGivesUsageNamingEveryOption) {
  for (const char* flag : {"--help", "-h"}) {
    auto r = Parse({flag});
    // Both spellings must give the help kind; an error would also carry text, so checking the text
    // alone could mislead.
    ASSERT_EQ(r.kind, CommandLineResult::Kind::Help);
    for (const char* name : {"--headless", "--frames", "--prefs", "--data", "--seed", "--levels", "--report",
                             "--autoplay", "--screenshot", "--at", "--font", "--record", "--replay",
                             "--bench-frames", "--haptics-log", "--check-display", "--size", "--qa"})
      EXPECT_NE(r.text.find(name), std::string::npos) << name;
    // A new player learns the controls from --help.
    for (const char* control : {"mouse or touch", "arrow keys", "Escape or Q"})
      EXPECT_NE(r.text.find(control), std::string::npos) << control;
  }
}

TEST(AppCommandLineTest, WrongCommandLinesGiveOneLineNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // the whole line, or a part of it when CLI11 words it
    // True compares the whole text with `expected`; false only looks for it somewhere inside.
    bool exact;
  };
  // The number rows pin strict reading: a sign, trailing letters or a fraction is refused rather
  // than partly read, and a value too large for 64 bits is refused rather than clamped. Sizes are
  // checked for form first and limits second: 100x1280 is well formed but narrower than 180, and
  // 720x5000 is taller than 4096, while a height with too many digits to read counts as bad form.
  // In the control character rows the doubled backslash expects a visible backslash and letter,
  // not the character itself.
  const std::vector<Case> cases = {
      {{"--frames", "abc"}, "rollrun: --frames: 'abc' is not a non-negative integer", true},
      {{"--frames", "-3"}, "rollrun: --frames: '-3' is not a non-negative integer", true},
      {{"--frames", "5x"}, "rollrun: --frames: '5x' is not a non-negative integer", true},
      {{"--frames", "+5"}, "rollrun: --frames: '+5' is not a non-negative integer", true},
      {{"--frames", "99999999999999999999999"},
       "rollrun: --frames: '99999999999999999999999' is not a non-negative integer", true},
      {{"--seed", "1.5"}, "rollrun: --seed: '1.5' is not a non-negative integer", true},
      {{"--levels", "0"}, "rollrun: --levels: '0' is not a positive integer", true},
      {{"--screenshot", "a.png", "--at", "soon"},
       "rollrun: --at: 'soon' is not a non-negative number of seconds", true},
      {{"--screenshot", "a.png", "--at", "-1"}, "rollrun: --at: '-1' is not a non-negative number of seconds", true},
      {{"--screenshot", "a.png", "--at", "inf"}, "rollrun: --at: 'inf' is not a non-negative number of seconds", true},
      {{"--at", "2"}, "rollrun: --at: needs --screenshot FILE", true},
      {{"--screenshot", "a.png"}, "rollrun: --screenshot: needs --at SECONDS", true},
      {{"--bench-frames", "0"}, "rollrun: --bench-frames: '0' is not a positive integer", true},
      {{"--record", ""}, "rollrun: --record: the path is empty", true},
      {{"--record", "r.txt", "--replay", "r.txt"}, "rollrun: --record: cannot record into the file being replayed", true},
      {{"--autoplay", "--replay", "r.txt"}, "rollrun: --replay: replays the recorded pointer", false},
      {{"--prefs", ""}, "rollrun: --prefs: the path is empty", true},
      {{"--size", "big"}, "rollrun: --size: 'big' is not WIDTHxHEIGHT in pixels (for example 720x1280)", true},
      {{"--size", "720x-1280"}, "rollrun: --size: '720x-1280' is not WIDTHxHEIGHT in pixels (for example 720x1280)", true},
      {{"--size", "720*1280"}, "rollrun: --size: '720*1280' is not WIDTHxHEIGHT in pixels (for example 720x1280)", true},
      {{"--size", "100x1280"}, "rollrun: --size: '100x1280' is smaller than the smallest screen, 180x320", true},
      {{"--size", "720x99999999999999999999"}, "rollrun: --size: '720x99999999999999999999' is not WIDTHxHEIGHT", false},
      {{"--size", "720x5000"}, "rollrun: --size: '720x5000' is larger than 4096 pixels on a side", true},
      {{"--bogus"}, "rollrun: unknown option '--bogus' (see --help)", true},
      {{"--headless", "extra"}, "rollrun: unexpected argument 'extra' (see --help)", true},
      // Control characters in an echoed argument are escaped: still one line.
      {{"--frames", "1\n2"}, "rollrun: --frames: '1\\n2' is not a non-negative integer", true},
      {{"two\r\nlines\x1b"}, "rollrun: unexpected argument 'two\\r\\nlines\\x1b' (see --help)", true},
      {{"--frames"}, "--frames", false},
      {{"--frames", "1", "--frames", "2"}, "--frames", false},
      {{"--headless=3"}, "headless", false},
  };
  for (const auto& c : cases) {
    auto r = Parse(c.args);
    // The arguments joined again, so a failure tells which row it came from.
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    // A wrong kind ends the whole test, since the text checks below mean nothing for a command
    // line that was accepted. The other checks let the remaining rows run.
    ASSERT_EQ(r.kind, CommandLineResult::Kind::Error) << shown;
    // No newline at all is allowed in the text, not even a final one.
    EXPECT_EQ(r.text.find('\n'), std::string::npos) << shown << "-> " << r.text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.text.rfind("rollrun: ", 0), 0u) << shown << "-> " << r.text;
    if (c.exact)
      EXPECT_EQ(r.text, c.expected) << shown;
    else
      EXPECT_NE(r.text.find(c.expected), std::string::npos) << shown << "-> " << r.text;
  }
}
