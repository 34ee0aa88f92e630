/*
 * Reads sprite descriptions from JSON and turns them into pixels. Load fetches the text and hands
 * it to Parse, which checks the document and lets a ShapeReader convert each shape; a problem is
 * thrown as a DataError and becomes the error line at the end of Parse. Rasterize works separately
 * on a finished SpriteDef: it asks each shape for its signed distance at a pixel centre, converts
 * that to coverage and blends the shapes in list order.
 */
#include "core/ui/SpriteSet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>

#include "core/data/DataError.h"
#include "core/data/JsonFile.h"

namespace {
using nlohmann::json;

constexpr float kPi = 3.14159265358979f;

// Projects p onto the line through a and b and clamps the result to the segment, so points beyond
// an end measure to that end. A zero-length segment takes t = 0 and becomes the distance to a,
// which avoids dividing by zero.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

// Reads the shapes of one sprite; `at` is the JSON pointer of the shape being read.
class ShapeReader {
 public:
  ShapeReader(const std::string& file, std::string at, const json& j)
      : file_(file), at_(std::move(at)), j_(j) {}

  // An empty key reports the shape itself, which suits a missing key because there is no value to
  // point at.
  [[noreturn]] void Fail(const std::string& key, const std::string& message) const {
    throw DataError(file_, at_ + (key.empty() ? "" : DataError::PointerToken(key)), message);
  }
  // Needs "shape" to be a string already, since the message reads it; Read checks that first.
  // Running before the values are read means that a misspelt "radus" is reported as unknown, not
  // as a missing "radius".
  void Allow(std::initializer_list<const char*> keys) const {
    std::set<std::string> allowed(keys.begin(), keys.end());
    allowed.insert({"shape", "color", "erase"});
    for (auto& [k, v] : j_.items())
      if (!allowed.count(k)) Fail(k, "unknown key for a " + j_["shape"].get<std::string>());
  }
  float Number(const char* key, std::optional<float> fallback = std::nullopt) const {
    if (!j_.contains(key)) {
      if (fallback) return *fallback;
      Fail("", std::string("missing \"") + key + "\"");
    }
    const json& v = j_[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) Fail(key, "expected a number");
    return v.get<float>();
  }
  // Zero passes, and a fallback goes through the same check as a value from the file.
  float Positive(const char* key, std::optional<float> fallback = std::nullopt) const {
    const float v = Number(key, fallback);
    if (v < 0) Fail(key, "expected a number of 0 or more");
    return v;
  }
  static bool IsPoint(const json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
           std::isfinite(v[0].get<double>()) && std::isfinite(v[1].get<double>());
  }
  Vec2 Point(const char* key) const {
    if (!j_.contains(key)) Fail("", std::string("missing \"") + key + "\"");
    const json& v = j_[key];
    if (!IsPoint(v)) Fail(key, "expected [x, y]");
    return Vec2(v[0].get<float>(), v[1].get<float>());
  }
  SpriteShape Read() const {
    if (!j_.is_object()) Fail("", "expected a shape object");
    if (!j_.contains("shape") || !j_["shape"].is_string())
      Fail("shape", "expected one of \"circle\", \"ring\", \"arc\", \"rect\", \"line\", \"polygon\"");
    const std::string kind = j_["shape"].get<std::string>();
    SpriteShape s;
    if (kind == "circle") {
      Allow({"center", "radius"});
      s.kind = SpriteShape::Kind::Circle;
      s.a = Point("center");
      s.radius = Positive("radius");
    } else if (kind == "ring" || kind == "arc") {
      s.kind = kind == "ring" ? SpriteShape::Kind::Ring : SpriteShape::Kind::Arc;
      if (kind == "ring")
        Allow({"center", "radius", "width"});
      else
        Allow({"center", "radius", "width", "startAngle", "endAngle"});
      s.a = Point("center");
      s.radius = Positive("radius");
      s.width = Positive("width");
      if (kind == "arc") {
        s.startAngle = Number("startAngle");
        s.endAngle = Number("endAngle");
        // Equal angles are accepted and leave just the round cap; a span of 360 or more closes the
        // ring.
        if (s.endAngle < s.startAngle) Fail("endAngle", "expected an angle not below startAngle");
      }
    } else if (kind == "rect") {
      Allow({"min", "max", "radius"});
      s.kind = SpriteShape::Kind::Rect;
      s.a = Point("min");
      s.b = Point("max");
      if (s.b.x < s.a.x || s.b.y < s.a.y) Fail("max", "expected a corner above and right of min");
      s.radius = Positive("radius", 0.0f);
    } else if (kind == "line") {
      Allow({"from", "to", "width"});
      s.kind = SpriteShape::Kind::Line;
      s.a = Point("from");
      s.b = Point("to");
      s.width = Positive("width");
    } else if (kind == "polygon") {
      Allow({"points"});
      s.kind = SpriteShape::Kind::Polygon;
      if (!j_.contains("points") || !j_["points"].is_array() || j_["points"].size() < 3)
        Fail("points", "expected at least three [x, y] points");
      const json& pts = j_["points"];
      for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!IsPoint(pts[i]))
          throw DataError(file_, at_ + "/points/" + std::to_string(i), "expected [x, y]");
        s.points.emplace_back(pts[i][0].get<float>(), pts[i][1].get<float>());
      }
    } else {
      Fail("shape", "unknown shape \"" + kind +
                        "\" (expected circle, ring, arc, rect, line or polygon)");
    }
    if (j_.contains("color")) {
      const json& c = j_["color"];
      // The length is settled before any channel is read, and the loop stops at the first bad
      // channel, so the indexing below stays within the array.
      bool ok = c.is_array() && (c.size() == 3 || c.size() == 4);
      for (std::size_t i = 0; ok && i < c.size(); ++i)
        ok = c[i].is_number() && c[i].get<double>() >= 0 && c[i].get<double>() <= 1;
      if (!ok) Fail("color", "expected [r, g, b] or [r, g, b, a] with channels 0..1");
      s.color = Color(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                      c.size() == 4 ? c[3].get<float>() : 1.0f);
    }
    if (j_.contains("erase")) {
      if (!j_["erase"].is_boolean()) Fail("erase", "expected true or false");
      s.erase = j_["erase"].get<bool>();
    }
    return s;
  }

 private:
  // The file name and the JSON are held by reference, so both must outlive the reader; Parse uses
  // it as a temporary within one expression.
  const std::string& file_;
  std::string at_;
  const json& j_;
};
}  // namespace

float SpriteShape::Distance(Vec2 p) const {
  switch (kind) {
    case Kind::Circle:
      return glm::length(p - a) - radius;
    case Kind::Ring:
      // The stroke's middle lies half a width inside the outer radius. With radius 0.4 and width
      // 0.1 it is at 0.35, so a point 0.4 from the centre gives 0.05 - 0.05 = 0, exactly on the
      // edge.
      return std::abs(glm::length(p - a) - (radius - width * 0.5f)) - width * 0.5f;
    case Kind::Arc: {
      const Vec2 d = p - a;
      float angle = std::atan2(d.y, d.x) * 180.0f / kPi;
      // Bring the angle into [start, start + 360) to compare it with the arc's span.
      angle = startAngle + std::fmod(std::fmod(angle - startAngle, 360.0f) + 360.0f, 360.0f);
      if (angle <= endAngle) return std::abs(glm::length(d) - radius) - width * 0.5f;
      const auto end = [&](float deg) {
        const float r = deg * kPi / 180.0f;
        return a + radius * Vec2(std::cos(r), std::sin(r));
      };
      // Outside the span the nearer end point decides, and subtracting half the width around it
      // makes the round cap.
      return std::min(glm::length(p - end(startAngle)), glm::length(p - end(endAngle))) -
             width * 0.5f;
    }
    case Kind::Rect: {
      const Vec2 half = (b - a) * 0.5f;
      // Limits the corner radius to half the shorter side, so an oversized radius gives fully
      // rounded ends instead of an inverted inner box.
      const float r = std::min(radius, std::min(half.x, half.y));
      // q measures p against the box left after shrinking by r, folded into one quadrant by
      // symmetry. Its positive part gives the distance outside that box, its larger component the
      // depth inside, and subtracting r moves the edge back out.
      const Vec2 q = glm::abs(p - (a + b) * 0.5f) - (half - Vec2(r));
      return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    }
    case Kind::Line:
      return SegmentDistance(p, a, b) - width * 0.5f;
    case Kind::Polygon: {
      float best = 1e9f;
      bool inside = false;
      // j trails i and starts at the last point, so the closing edge from last to first is
      // included.
      for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2 pi = points[i], pj = points[j];
        best = std::min(best, SegmentDistance(p, pj, pi));
        // Counts edges crossed by a ray going right from p, each crossing flipping inside.
        // Comparing both ends with the same strict test counts a shared vertex consistently and
        // skips horizontal edges, which would otherwise divide by zero.
        if ((pi.y > p.y) != (pj.y > p.y) &&
            p.x < (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y) + pi.x)
          inside = !inside;
      }
      return inside ? -best : best;
    }
  }
  return 1e9f;
}

bool SpriteSet::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  // One read of the whole file (a string stream copies character by character in the browser
  // build's library).
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::string text(ec ? 0 : static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short read is refused here, so truncated text never reaches the parser.
  if (ec || static_cast<std::size_t>(in.gcount()) != text.size()) {
    error = path + ": cannot be read";
    return false;
  }
  return Parse(path, text, error);
}

bool SpriteSet::Parse(const std::string& path, const std::string& text, std::string& error) {
  try {
    auto doc = JsonFile::Parse(path, text);
    if (!doc->is_object() || !doc->contains("sprites") || !(*doc)["sprites"].is_object())
      throw DataError(path, "", "expected an object with a \"sprites\" object");
    for (auto& [k, v] : doc->items())
      if (k != "sprites") throw DataError(path, DataError::PointerToken(k), "unknown key");
    // Sprites gather in a local map and replace the member only after the whole document passes,
    // so a failed Parse leaves the earlier set in place.
    std::map<std::string, SpriteDef, std::less<>> sprites;
    for (auto& [name, sj] : (*doc)["sprites"].items()) {
      const std::string at = "/sprites" + DataError::PointerToken(name);
      if (name.empty()) throw DataError(path, at, "a sprite needs a name");
      if (!sj.is_object() || !sj.contains("shapes") || !sj["shapes"].is_array())
        throw DataError(path, at, "expected an object with a \"shapes\" list");
      SpriteDef def;
      for (auto& [k, v] : sj.items()) {
        if (k == "shapes") continue;
        if (k == "border") {
          if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 0.5))
            throw DataError(path, at + "/border", "expected a fraction 0..0.5");
          def.border = v.get<float>();
          continue;
        }
        if (k != "size") throw DataError(path, at + DataError::PointerToken(k), "unknown key");
        if (!v.is_number_integer() || v.get<int>() < 16 || v.get<int>() > 1024)
          throw DataError(path, at + "/size", "expected a whole number of pixels 16..1024");
        def.size = v.get<int>();
      }
      const json& shapes = sj["shapes"];
      for (std::size_t i = 0; i < shapes.size(); ++i)
        def.shapes.push_back(
            ShapeReader(path, at + "/shapes/" + std::to_string(i), shapes[i]).Read());
      sprites.emplace(name, std::move(def));
    }
    sprites_ = std::move(sprites);
    return true;
  } catch (const DataError& e) {
    error = e.Line();
    return false;
  }
}

// The pointer leads into the map, so it must not be kept across a later successful Load or Parse,
// which replaces the contents.
const SpriteDef* SpriteSet::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::uint8_t> SpriteSet::Rasterize(const SpriteDef& def, int size) {
  // The clamp comes before the buffer is sized, so the result holds the clamped size squared times
  // 4 bytes, which may differ from what the requested size suggests. The definition's own size is
  // not consulted.
  size = std::clamp(size, 1, 4096);
  const std::size_t n = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  std::vector<Color> px(n, Color(0.0f));
  const float pixel = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres: at size 4 the first column is at 0.125.
      const Vec2 p((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
      Color& dst = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                      static_cast<std::size_t>(x)];
      for (const SpriteShape& s : def.shapes) {
        // Distance in pixels becomes coverage: half a pixel inside gives 1, on the edge 0.5, half
        // a pixel outside 0.
        const float coverage = std::clamp(0.5f - s.Distance(p) / pixel, 0.0f, 1.0f);
        if (coverage <= 0) continue;
        if (s.erase) {
          // Only alpha shrinks, and the shape's colour plays no part. The remaining colour is
          // weighted by this alpha in later blends, so fully erased paint does not tint what
          // follows.
          dst.a *= 1.0f - coverage;
          continue;
        }
        const float sa = s.color.a * coverage;
        // Half-opaque paint over a half-opaque pixel gives 0.5 + 0.5 × 0.5 = 0.75.
        const float outA = sa + dst.a * (1.0f - sa);
        if (outA <= 0) continue;
        // Colours are weighted by their alpha for the sum, then divided by outA to return to
        // straight alpha; the check above keeps that divisor above zero.
        const Vec3 rgb = (Vec3(s.color) * sa + Vec3(dst) * dst.a * (1.0f - sa)) / outA;
        dst = Color(rgb, outA);
      }
    }
  }
  std::vector<std::uint8_t> out(n * 4);
  // Channels are clamped and rounded to the nearest byte, so 0.5 becomes 127.5 and is stored as
  // 128.
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c)
      out[i * 4 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
          std::lround(std::clamp(px[i][c], 0.0f, 1.0f) * 255.0f));
  return out;
}
