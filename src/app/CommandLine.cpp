/*
 * Turns the program's arguments into an Options value, a help text or an error message. CLI11
 * splits the arguments and sets the flags directly, while valued options arrive as raw text and
 * are converted afterwards by the small parsers here. Single values are checked first, then the
 * rules between options, and the first failure ends the parse. The same option table serves
 * parsing and the usage text, so a new option is declared once in AddOptions and, if it takes a
 * value, also needs a RawText and a check in ParseCommandLine.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kProgram = "rollrun";

// The raw texts of the valued options. CLI11 only collects them; the checks below give every
// wrong value the same kind of one-line message.
struct RawText {
  // CLI11 keeps a reference to this string and writes to it during the parse, so the RawText must
  // stay in place for as long as the parser is used.
  std::string text;
  CLI::Option* option = nullptr;
  // Counts occurrences instead of testing the text, so an option given with an empty value is
  // still seen as given and can be rejected.
  bool Given() const { return option != nullptr && option->count() > 0; }
};
struct RawValues {
  RawText frames, prefs, data, seed, levels, screenshot, at, font, record, replay, benchFrames, shopPicks, size;
};

// Binds the flags to fields of o and the valued options to raw; both must outlive any parse by
// app. The callers therefore declare them before the parser.
void AddOptions(CLI::App& app, Options& o, RawValues& raw) {
  app.set_help_flag("-h,--help", "Print this usage and exit");
  // Disabling the override makes the flag a plain switch: a form with a value, such as
  // --headless=false, is a parse error.
  app.add_flag("--headless", o.headless, "Run without a window: fixed 1/60 s frames, as fast as possible")
      ->disable_flag_override();
  raw.frames.option = app.add_option("--frames", raw.frames.text, "Quit after N frames (default: run until the game quits)")
      ->type_name("N");
  raw.prefs.option = app.add_option("--prefs", raw.prefs.text,
                 "Preference database file (default: prefs.db in the platform's preference directory; "
                 "--headless and --autoplay runs without --prefs keep preferences in memory and never "
                 "touch the player's progress)")
      ->type_name("PATH");
  raw.data.option = app.add_option("--data", raw.data.text, "Data folder holding scenes.json (default: ./data if it holds one, else the first data/ "
                                     "next to the program or up to three folders above it, as in the repository's build/)")
      ->type_name("DIR");
  raw.seed.option = app.add_option("--seed", raw.seed.text, "Seed of the random numbers")->type_name("N");
  raw.levels.option = app.add_option("--levels", raw.levels.text, "Quit after N level ends")->type_name("N");
  app.add_flag("--report", o.report, "One JSON line per level end on stdout")
      ->disable_flag_override();
  app.add_flag("--autoplay", o.autoplay, "A bot plays as a finger: taps to start each level and presses the win and lose screens' buttons")->disable_flag_override();
  raw.screenshot.option = app.add_option("--screenshot", raw.screenshot.text, "Write a PNG of the frame at --at SECONDS of game time and quit")
      ->type_name("FILE");
  raw.at.option = app.add_option("--at", raw.at.text, "Game time of the screenshot, seconds (with --screenshot)")
      ->type_name("SECONDS");
  raw.font.option = app.add_option("--font", raw.font.text, "TrueType font of the UI text (default: DejaVu Sans)")
      ->type_name("PATH");
  raw.record.option = app.add_option("--record", raw.record.text, "Record the pointer (the finger) to FILE for --replay")
      ->type_name("FILE");
  raw.replay.option = app.add_option("--replay", raw.replay.text, "Play back a recorded pointer instead of the mouse, then quit")
      ->type_name("FILE");
  raw.benchFrames.option = app.add_option("--bench-frames", raw.benchFrames.text,
                 "Draw N frames as fast as possible (with --headless through SDL's offscreen driver) and print "
                 "the median and 99th-percentile frame times, triangles drawn per frame and the start-up time")
      ->type_name("N");
  raw.shopPicks.option = app.add_option("--shop-picks", raw.shopPicks.text,
                 "With --autoplay, for tests: before the first run the bot opens the shop and presses these "
                 "looks in turn (KIND:INDEX,... with KIND Roller, Character or Trail), then closes it")
      ->type_name("LOOKS");
  app.add_flag("--haptics-log", o.hapticsLog, "Print every haptic request on stderr")->disable_flag_override();
  app.add_flag("--check-display", o.checkDisplay, "Exit 0 if a window can be opened, else print why and exit 3")
      ->disable_flag_override();
  raw.size.option = app.add_option("--size", raw.size.text,
                 "Screen size in pixels, for example 1080x1920: the window's, or the screen a --headless run "
                 "lays out for (default: a 450x800 window; headless 720x1280)")
      ->type_name("WxH");
  app.add_flag("--qa", o.qa, "Show the QA console's button (a level jump for testers)")->disable_flag_override();
  app.footer(
      "Controls (without --headless the game opens a portrait window):\n"
      "  mouse or touch   the finger: tap to start, drag sideways to steer, press the buttons\n"
      "  arrow keys       tilt the camera, as turning a phone would\n"
      "  Escape or Q      quit; progress is saved (so is closing the window)\n"
      "Files and folders named by options are checked before the run starts.\n"
      "Exit codes: 0 success, 1 a file or folder that cannot be used, or broken data, preference or\n"
      "replay file (or a level that cannot be loaded), 2 wrong command line, 3 no display to open a\n"
      "window on.");
}

// Builds "rollrun: --seed: message", or "rollrun: message" when the fault belongs to no single
// option and the name is empty.
std::string Error(std::string_view option, std::string_view message) {
  std::string line = kProgram;
  line += ": ";
  if (!option.empty()) {
    line += option;
    line += ": ";
  }
  line += message;
  return line;
}

// An argument is echoed inside quotes with its control characters escaped, so that the error
// stays one line on the terminal whatever was typed.
std::string Quoted(const std::string& value) {
  std::string out = "'";
  for (const char c : value) {
    // The unsigned conversion keeps bytes from 0x80 up out of the control range where char is
    // signed, so UTF-8 text passes through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // The high digit comes first: an escape byte 0x1b gives 1 and then b, written as \x1b.
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Digits only: no sign, no spaces, no suffix.
std::optional<std::uint64_t> ParseUnsigned(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::uint64_t value = 0;
  // The digits are known to be good by now, so what can still fail is the range:
  // 18446744073709551616, one above the largest 64-bit value, comes back as an error and not as a
  // wrapped number.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseSeconds(const std::string& text) {
  // strtod would accept "inf", "nan" and hex floats; seconds are plain decimals. (strtod, not
  // from_chars: the WebAssembly build's standard library has no floating-point from_chars.)
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an older ERANGE would
  // otherwise reject a good value.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The character check lets through texts such as "1-2", where strtod stops after the 1;
  // comparing the end pointer rejects them. ERANGE catches values like 1e999.
  if (errno == ERANGE || end != text.c_str() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// "WxH" with both sides within what a window and the offscreen renderer can hold.
std::optional<std::string> ParseSize(const std::string& text, Options::ScreenSize& into) {
  // Returns the error message, or nullopt on success, the reverse of the number parsers above. The
  // split is at the first lower-case x, so "720x1280x2" leaves "1280x2" as the height and fails as
  // a number.
  const auto x = text.find('x');
  if (x == std::string::npos) return "'" + text + "' is not WIDTHxHEIGHT in pixels (for example 720x1280)";
  const auto w = ParseUnsigned(text.substr(0, x));
  const auto h = ParseUnsigned(text.substr(x + 1));
  if (!w || !h) return "'" + text + "' is not WIDTHxHEIGHT in pixels (for example 720x1280)";
  // The limits are inclusive and the minimum is portrait: 180x320 passes, while 320x180 is refused
  // because its height is below 320.
  constexpr std::uint64_t kMinWidth = 180, kMinHeight = 320, kMax = 4096;
  if (*w < kMinWidth || *h < kMinHeight) return "'" + text + "' is smaller than the smallest screen, 180x320";
  if (*w > kMax || *h > kMax) return "'" + text + "' is larger than 4096 pixels on a side";
  // The output is written only after all checks, and the cast cannot lose anything as both sides
  // are at most 4096.
  into.width = static_cast<int>(*w);
  into.height = static_cast<int>(*h);
  return std::nullopt;
}

// CLI11 messages are normally one line; make sure of it.
std::string OneLine(std::string text) {
  // Line breaks become spaces first, so a message ending in a newline then loses it through the
  // trimming of trailing spaces.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Sets up a parser just to print its help and parses nothing, so the text can be had without a
// command line.
std::string UsageText() {
  Options o;
  RawValues raw;
  CLI::App app{"rollrun: a 3D arcade runner", kProgram};
  AddOptions(app, o, raw);
  return app.help();
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv) {
  CommandLineResult result;
  Options& o = result.options;
  RawValues raw;
  CLI::App app{"rollrun: a 3D arcade runner", kProgram};
  AddOptions(app, o, raw);
  // Unknown arguments are reported below in our own words instead of CLI11's.
  app.allow_extras();

  // Changes the shared result and returns a copy of it. Options stored before the failure stay in
  // it, so callers have to look at kind before using them.
  auto fail = [&](std::string line) {
    result.kind = CommandLineResult::Kind::Error;
    result.text = std::move(line);
    return result;
  };

  try {
    // CLI11 wants a mutable argv; it does not modify the strings.
    std::vector<const char*> args(argv, argv + argc);
    // An argc of 0 is allowed by the language; the parser expects a program name in the first
    // place, so one is supplied.
    if (args.empty()) args.push_back(kProgram);
    app.parse(static_cast<int>(args.size()), const_cast<char**>(args.data()));
  } catch (const CLI::CallForHelp&) {
    // Help arrives as an exception. CallForHelp derives from ParseError, so its handler has to
    // come first or asking for help would be reported as an error.
    result.kind = CommandLineResult::Kind::Help;
    result.text = app.help();
    return result;
  } catch (const CLI::ParseError& e) {
    return fail(Error("", OneLine(e.what())));
  }

  // Either branch returns, so only the first leftover argument is reported; a leading dash decides
  // whether it is called an option or an argument.
  for (const std::string& extra : app.remaining()) {
    if (!extra.empty() && extra[0] == '-')
      return fail(Error("", "unknown option " + Quoted(extra) + " (see --help)"));
    return fail(Error("", "unexpected argument " + Quoted(extra) + " (see --help)"));
  }

  // Returns an error line or nullopt. An option that was not given leaves its target untouched,
  // which keeps "not given" apart from an explicit 0. With positive set, 0 is refused: --frames 0
  // is accepted, --levels 0 is not.
  auto unsignedValue = [&](const char* name, const RawText& value,
                           std::optional<std::uint64_t>& into, bool positive) -> std::optional<std::string> {
    if (!value.Given()) return std::nullopt;
    auto v = ParseUnsigned(value.text);
    if (!v || (positive && *v == 0))
      return Error(name, Quoted(value.text) + (positive ? " is not a positive integer" : " is not a non-negative integer"));
    into = *v;
    return std::nullopt;
  };
  // An empty path is refused because an empty string in Options stands for an option that was not
  // given, as the checks further down rely on.
  auto pathValue = [&](const char* name, const RawText& value,
                       std::string& into) -> std::optional<std::string> {
    if (!value.Given()) return std::nullopt;
    if (value.text.empty()) return Error(name, "the path is empty");
    into = value.text;
    return std::nullopt;
  };

  // With several wrong values, the order of these checks decides which one is reported, not the
  // order on the command line.
  if (auto e = unsignedValue("--frames", raw.frames, o.frames, false)) return fail(*e);
  if (auto e = pathValue("--prefs", raw.prefs, o.prefsPath)) return fail(*e);
  if (auto e = pathValue("--data", raw.data, o.dataDir)) return fail(*e);
  if (auto e = unsignedValue("--seed", raw.seed, o.seed, false)) return fail(*e);
  if (auto e = unsignedValue("--levels", raw.levels, o.levels, true)) return fail(*e);
  if (auto e = pathValue("--screenshot", raw.screenshot, o.screenshotFile)) return fail(*e);
  if (raw.at.Given()) {
    auto v = ParseSeconds(raw.at.text);
    if (!v) return fail(Error("--at", Quoted(raw.at.text) + " is not a non-negative number of seconds"));
    o.screenshotAt = *v;
  }
  if (auto e = pathValue("--font", raw.font, o.fontPath)) return fail(*e);
  if (auto e = pathValue("--record", raw.record, o.recordFile)) return fail(*e);
  if (auto e = pathValue("--replay", raw.replay, o.replayFile)) return fail(*e);
  if (auto e = unsignedValue("--bench-frames", raw.benchFrames, o.benchFrames, true)) return fail(*e);
  if (raw.size.Given()) {
    Options::ScreenSize size;
    if (auto e = ParseSize(raw.size.text, size)) return fail(Error("--size", *e));
    o.size = size;
  }
  // The emptiness test is needed because with neither option given both strings are empty and
  // therefore equal.
  if (!o.recordFile.empty() && o.recordFile == o.replayFile)
    return fail(Error("--record", "cannot record into the file being replayed"));
  if (raw.shopPicks.Given()) {
    // Flags are all set by now, so --autoplay may stand before or after --shop-picks.
    if (!o.autoplay) return fail(Error("--shop-picks", "needs --autoplay (the bot presses the looks)"));
    std::string text = raw.shopPicks.text;
    std::size_t from = 0;
    // For "Roller:2,Trail:0" the first pick ends at the comma at 8 and from becomes 9; the second
    // runs to the end at 16 and from becomes 17, which ends the loop. The <= lets an empty text or
    // a trailing comma yield an empty pick, which is then refused.
    while (from <= text.size()) {
      // Without another comma, find returns npos; the minimum turns that into the text's end and
      // keeps comma + 1 from wrapping to 0, which would loop forever.
      const std::size_t comma = std::min(text.find(',', from), text.size());
      const std::string pick = text.substr(from, comma - from);
      const std::size_t colon = pick.find(':');
      const std::string kind = pick.substr(0, colon);
      // Without a colon the index stays empty and the check below refuses the pick; colon + 1
      // would wrap to 0 on npos.
      const std::string index = colon == std::string::npos ? std::string() : pick.substr(colon + 1);
      const bool knownKind = kind == "Roller" || kind == "Character" || kind == "Trail";
      // At most three digits, so the index is 999 or less and stoi can neither throw nor overflow.
      if (!knownKind || index.empty() || index.size() > 3 ||
          index.find_first_not_of("0123456789") != std::string::npos)
        return fail(Error("--shop-picks", Quoted(pick) + " is not KIND:INDEX (KIND Roller, Character or Trail)"));
      o.shopPicks.emplace_back(kind, std::stoi(index));
      from = comma + 1;
    }
  }
  if (o.autoplay && !o.replayFile.empty())
    return fail(Error("--replay", "replays the recorded pointer; --autoplay would add its own (leave it out)"));
  // The screenshot file and its time are only valid together. The time is an optional, so --at 0
  // counts as given.
  if (o.screenshotAt && o.screenshotFile.empty()) return fail(Error("--at", "needs --screenshot FILE"));
  if (!o.screenshotFile.empty() && !o.screenshotAt) return fail(Error("--screenshot", "needs --at SECONDS"));
  return result;
}
