/*
 * Turns the text of a recorded run into a ReplayFile and writes the same kinds of lines out again.
 * Read loads the whole file and hands it to Parse, which takes the lines through a fixed sequence
 * of stages and stops at the first fault, so a caller gets either a complete recording or one
 * error. The Write functions check nothing and keep no state: the caller has to emit the header,
 * then entries in frame order, then the end, because Parse accepts no other order.
 */
#include "app/ReplayFile.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "core/ui/Canvas.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Digits only, so a sign, a blank or trailing text yields nullopt. A value too large for 64 bits,
// such as 18446744073709551616, passes the digit test and is then refused through `ec`.
std::optional<std::uint64_t> Unsigned(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// How far past the edges of the design canvas a recorded position may lie, in canvas sizes.
constexpr float kOffScreenMargin = 0.5f;

// The character filter comes first because strtof by itself also takes "inf", "nan", hex floats
// and leading blanks. Text such as "1-2" passes the filter but fails the end check, since strtof
// stops after the 1.
std::optional<float> Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
  // strtof, not from_chars: the WebAssembly build's standard library has no floating-point
  // from_chars. Both round correctly, so a written float reads back exactly.
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so a stale ERANGE would
  // reject a good number.
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Shortest text that reads back as the same float.
std::string Exact(float v) { return fmt::format("{}", v); }

}  // namespace

std::optional<ReplayFile> ReplayFile::Read(const std::string& path, std::string& error) {
  // A folder opens as a stream and then throws on the first read.
  if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder, not a replay file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the replay file";
    return std::nullopt;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text, path, error);
}

std::optional<ReplayFile> ReplayFile::Parse(const std::string& text, const std::string& path, std::string& error) {
  ReplayFile file;
  std::istringstream in(text);
  std::string line;
  // Counts blank and comment lines too, so the number in a message matches the line seen in an
  // editor.
  int number = 0;
  enum class Stage { Magic, Seed, Autoplay, Body, Ended } stage = Stage::Magic;
  std::uint64_t lastFrame = 0;
  auto fail = [&](const std::string& message) {
    error = fmt::format("{}:{}: {}", path, number, message);
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> w = Words(line);
    // `Words` never yields an empty word, so `w[0][0]` exists once `w` is known not to be empty.
    // Skipping happens before the stage is looked at, which allows comments ahead of the magic
    // line and after the end line.
    if (w.empty() || w[0][0] == '#') continue;
    switch (stage) {
      case Stage::Magic:
        if (w.size() != 2 || w[0] != kMagic) return fail(fmt::format("not a replay file (expected '{} {}')", kMagic, kVersion));
        if (w[1] != std::to_string(kVersion)) return fail("unsupported replay version '" + w[1] + "'");
        stage = Stage::Seed;
        break;
      case Stage::Seed: {
        auto v = w.size() == 2 && w[0] == "seed" ? Unsigned(w[1]) : std::nullopt;
        if (!v) return fail("expected 'seed N'");
        file.seed = *v;
        stage = Stage::Autoplay;
        break;
      }
      case Stage::Autoplay:
        if (w.size() != 2 || w[0] != "autoplay" || (w[1] != "0" && w[1] != "1")) return fail("expected 'autoplay 0' or 'autoplay 1'");
        file.autoplay = w[1] == "1";
        stage = Stage::Body;
        break;
      case Stage::Body: {
        if (w[0] == "end") {
          auto v = w.size() == 2 ? Unsigned(w[1]) : std::nullopt;
          if (!v) return fail("expected 'end FRAMES'");
          // Equality is fine: entries may belong to the very last frame. With no entries
          // `lastFrame` is still 0, so "end 0" is accepted.
          if (*v < lastFrame) return fail(fmt::format("end {} comes before frame {}", *v, lastFrame));
          file.frames = *v;
          stage = Stage::Ended;
          break;
        }
        auto frame = Unsigned(w[0]);
        if (!frame || *frame == 0) return fail("expected a frame number (1 or more), 'end' or a comment, not '" + w[0] + "'");
        // Frames may repeat but not go back: 17, 17, 18 passes, 18 then 17 fails. This is what
        // keeps both lists in frame order.
        if (*frame < lastFrame) return fail(fmt::format("frame {} comes after frame {}", *frame, lastFrame));
        lastFrame = *frame;
        if (w.size() == 3 && w[1] == "dt") {
          auto s = Number(w[2]);
          if (!s || *s < 0) return fail("'" + w[2] + "' is not a number of seconds");
          // Looking at the last entry is enough: frames never decrease, so an earlier `dt` of the
          // same frame can only be at the back.
          if (!file.frameTimes.empty() && file.frameTimes.back().frame == *frame) return fail("a second 'dt' for one frame");
          file.frameTimes.push_back({*frame, *s});
        } else if (w.size() == 4 && (w[1] == "down" || w[1] == "up")) {
          auto x = Number(w[2]);
          auto y = Number(w[3]);
          if (!x || !y) return fail("expected 'FRAME " + w[1] + " X Y' with numbers");
          // A finger stays on the screen, give or take a drag that runs past its edge; far-off
          // positions only come from a damaged or crafted file, and would throw the swerve out.
          const Vec2 design = Canvas::kDesignResolution;
          // With the 720 × 1280 design this allows x from -360 to 1080 and y from -640 to 1920,
          // limits included.
          const Vec2 lo = -kOffScreenMargin * design, hi = (1.0f + kOffScreenMargin) * design;
          if (*x < lo.x || *x > hi.x || *y < lo.y || *y > hi.y)
            return fail(fmt::format("position {} {} lies off the screen (x from {} to {}, y from {} to {})",
                                    w[2], w[3], lo.x, hi.x, lo.y, hi.y));
          file.reports.push_back({*frame, w[1] == "down", Vec2(*x, *y)});
        } else {
          return fail("expected 'FRAME down X Y', 'FRAME up X Y' or 'FRAME dt SECONDS'");
        }
        break;
      }
      case Stage::Ended:
        return fail("text after the end line");
    }
  }
  // Still in Magic means that the text held nothing but blank lines and comments; in a later stage
  // the recording broke off before its end.
  if (stage != Stage::Ended) {
    error = path + (stage == Stage::Magic ? ": empty replay file" : ": truncated replay file (no 'end' line)");
    return std::nullopt;
  }
  return file;
}

void ReplayFile::WriteHeader(std::ostream& out, std::uint64_t seed, bool autoplay) {
  out << kMagic << ' ' << kVersion << "\nseed " << seed << "\nautoplay " << (autoplay ? 1 : 0) << '\n';
}

void ReplayFile::WriteReport(std::ostream& out, const Report& r) {
  // The position goes through `Exact`, so `Number` gets back the very same float and the replay
  // starts from unrounded input.
  out << r.frame << (r.down ? " down " : " up ") << Exact(r.position.x) << ' ' << Exact(r.position.y) << '\n';
}

void ReplayFile::WriteFrameTime(std::ostream& out, const FrameTime& t) {
  out << t.frame << " dt " << Exact(t.seconds) << '\n';
}

void ReplayFile::WriteEnd(std::ostream& out, std::uint64_t frames) { out << "end " << frames << '\n'; }
