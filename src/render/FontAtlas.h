#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Math.h"

/// A font rasterised once into a single-channel glyph atlas (Latin, Latin-1 and Cyrillic), and
/// the layout of UI text with it. Plain CPU data: the painter uploads `Pixels()` as a texture.
class FontAtlas {
 public:
  /// The font used when no other is configured (Debian's fonts-dejavu-core).
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  /// One glyph placed for drawing: its rectangle (pixels, y up, relative to the text origin
  /// on the baseline) and its part of the atlas (0..1, v down).
  struct Quad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
  };

  /// Reads and rasterises a TrueType file. False with `error` set to one line naming the file
  /// when it is missing or not a usable font.
  bool Load(const std::string& path, std::string& error);

  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Atlas coverage, one byte per pixel, rows top to bottom.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  /// Width of one line of text at `pixelHeight` (ascent to descent).
  float LineWidth(std::string_view line, float pixelHeight) const;
  /// Distance between baselines and the ascent at `pixelHeight`.
  float LineHeight(float pixelHeight) const { return lineGap_ * pixelHeight; }
  float Ascent(float pixelHeight) const { return ascent_ * pixelHeight; }
  /// Appends the glyphs of one line, origin at the left end of its baseline.
  void AppendLine(std::string_view line, float pixelHeight, std::vector<Quad>& out) const;

  /// Splits UTF-8 into code points; invalid bytes become U+FFFD.
  static std::vector<std::uint32_t> Decode(std::string_view utf8);

 private:
  struct Glyph {
    // Metrics at the bake size, pixels: box relative to the pen, advance.
    float x0, y0, x1, y1, advance;
    float u0, v0, u1, v1;
  };
  const Glyph* Find(std::uint32_t codepoint) const;

  int width_ = 0;
  int height_ = 0;
  float bakeSize_ = 1.0f;
  float ascent_ = 0.8f;   // per pixel of height
  float lineGap_ = 1.2f;  // per pixel of height
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<std::uint32_t, Glyph> glyphs_;
};
