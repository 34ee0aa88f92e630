#include "render/FontAtlas.h"

#include <stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr float kBakeSize = 48.0f;  // pixels; UI text is drawn up and down from this with filtering
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 1024;

struct Range {
  int first;
  int count;
};
// ASCII, Latin-1 and Cyrillic: the game's texts and the debug log's lines.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x400, 96}, {0xFFFD, 1}};

}  // namespace

std::vector<std::uint32_t> FontAtlas::Decode(std::string_view s) {
  std::vector<std::uint32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    std::uint32_t cp = extra <= 0 ? b : b & (0x3Fu >> extra);
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);  // a stray byte is one replacement character
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool FontAtlas::Load(const std::string& path, std::string& error) {
  // A folder opens as a stream and then throws on the first read.
  if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder, not a font file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the UI font (install fonts-dejavu-core or pass --font PATH)";
    return false;
  }
  // One read of the whole file (a stream iterator goes character by character).
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(path, sizeError);
  std::vector<unsigned char> ttf(sizeError ? 0 : static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(ttf.data()), static_cast<std::streamsize>(ttf.size()));
  if (static_cast<std::size_t>(in.gcount()) != ttf.size()) ttf.clear();
  stbtt_fontinfo info;
  const int offset = ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
  if (offset < 0 || stbtt_InitFont(&info, ttf.data(), offset) == 0) {
    error = path + ": not a TrueType font";
    return false;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float span = static_cast<float>(ascent - descent);
  if (span <= 0) {
    error = path + ": the font has no vertical metrics";
    return false;
  }
  ascent_ = static_cast<float>(ascent) / span;
  lineGap_ = static_cast<float>(ascent - descent + gap) / span;

  width_ = kAtlasWidth;
  height_ = kAtlasHeight;
  bakeSize_ = kBakeSize;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  stbtt_pack_context pack;
  if (stbtt_PackBegin(&pack, pixels_.data(), width_, height_, 0, 2, nullptr) == 0) {
    error = path + ": cannot rasterise the font";
    return false;
  }
  glyphs_.clear();
  for (const Range& r : kRanges) {
    std::vector<stbtt_packedchar> chars(static_cast<std::size_t>(r.count));
    // Glyphs the font lacks come out empty; ranges that do not fit are left out.
    if (stbtt_PackFontRange(&pack, ttf.data(), offset, kBakeSize, r.first, r.count, chars.data()) == 0) continue;
    for (int i = 0; i < r.count; ++i) {
      const stbtt_packedchar& c = chars[static_cast<std::size_t>(i)];
      if (stbtt_FindGlyphIndex(&info, r.first + i) == 0 && r.first + i != 0xFFFD) continue;
      glyphs_[static_cast<std::uint32_t>(r.first + i)] = Glyph{
          c.xoff, c.yoff, c.xoff2, c.yoff2, c.xadvance,
          static_cast<float>(c.x0) / static_cast<float>(width_), static_cast<float>(c.y0) / static_cast<float>(height_),
          static_cast<float>(c.x1) / static_cast<float>(width_), static_cast<float>(c.y1) / static_cast<float>(height_)};
    }
  }
  stbtt_PackEnd(&pack);
  if (glyphs_.find('A') == glyphs_.end()) {
    error = path + ": the font has no Latin letters";
    return false;
  }
  return true;
}

const FontAtlas::Glyph* FontAtlas::Find(std::uint32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it == glyphs_.end()) it = glyphs_.find(0xFFFD);
  if (it == glyphs_.end()) it = glyphs_.find('?');
  return it == glyphs_.end() ? nullptr : &it->second;
}

float FontAtlas::LineWidth(std::string_view line, float pixelHeight) const {
  const float scale = pixelHeight / bakeSize_;
  float width = 0;
  for (std::uint32_t cp : Decode(line))
    if (const Glyph* g = Find(cp)) width += g->advance * scale;
  return width;
}

void FontAtlas::AppendLine(std::string_view line, float pixelHeight, std::vector<Quad>& out) const {
  // The bake size is the font's ascent-to-descent span, like the pixel height asked for.
  const float scale = pixelHeight / bakeSize_;
  float pen = 0;
  for (std::uint32_t cp : Decode(line)) {
    const Glyph* g = Find(cp);
    if (g == nullptr) continue;
    if (g->x1 > g->x0 && g->y1 > g->y0) {
      // stb's boxes are y down from the baseline; the canvas is y up.
      out.push_back(Quad{Vec2(pen + g->x0 * scale, -g->y1 * scale), Vec2(pen + g->x1 * scale, -g->y0 * scale),
                         Vec2(g->u0, g->v1), Vec2(g->u1, g->v0)});
    }
    pen += g->advance * scale;
  }
}
