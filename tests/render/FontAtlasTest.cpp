/*
 * Checks the font atlas from text to picture: UTF-8 decoding, line widths and glyph quads from the
 * default font, and the one-line errors of a failed load.
 */
#include "render/FontAtlas.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FontAtlasTest, Utf8DecodesToCodePointsAndStrayBytesBecomeReplacements) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> expected;
  };
  // C3 A9 joins the low bits 3 and 0x29 into 0xE9. A broken sequence costs one replacement per
  // stray byte and decoding resumes right after it, so E2 82 before 'z' gives two replacements and
  // keeps the 'z'.
  const std::vector<Case> cases = {
      {"AB", {'A', 'B'}},
      {"\xC3\xA9", {0xE9}},                                // é
      {"\xD0\x9F\xD1\x80", {0x41F, 0x440}},                // Пр
      {"\xE2\x82\xAC", {0x20AC}},                          // €
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"a\xFFz", {'a', 0xFFFD, 'z'}},
      {"\xC3", {0xFFFD}},                                  // cut short at the end
      {"\xE2\x82z", {0xFFFD, 0xFFFD, 'z'}},
  };
  for (const Case& c : cases) EXPECT_EQ(FontAtlas::Decode(c.text), c.expected) << c.text;
}

TEST(FontAtlasTest, LaysOutLinesFromTheBaselineAndScalesWithTheSize) {
  FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.Load(FontAtlas::kDefaultPath, error)) << error;
  const float w36 = font.LineWidth("LEVEL 12", 36);
  EXPECT_GT(w36, 36.0f * 3);
  EXPECT_NEAR(font.LineWidth("LEVEL 12", 72), 2 * w36, 0.01f);
  std::vector<FontAtlas::Quad> quads;
  font.AppendLine("A B", 40, quads);
  ASSERT_EQ(quads.size(), 2u);  // the space has no picture
  EXPECT_LT(quads[0].max.x, quads[1].min.x);
  EXPECT_NEAR(quads[0].min.y, 0.0f, 2.0f);   // capitals sit on the baseline
  // y grows upwards from the baseline, so at size 40 the top of the 'A' must lie above 24.
  EXPECT_GT(quads[0].max.y, 40 * 0.6f);
  // Cyrillic is in the atlas too (the game's own log lines are Russian).
  EXPECT_GT(font.LineWidth("\xD0\x9F", 40), 10.0f);
}

TEST(FontAtlasTest, MissingOrBrokenFontFileIsOneLineNamingIt) {
  FontAtlas font;
  std::string error;
  EXPECT_FALSE(font.Load("/nonexistent/font.ttf", error));
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(error.rfind("/nonexistent/font.ttf: ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  error.clear();
  // This file can be opened but holds plain text, so the failure comes from its content.
  EXPECT_FALSE(font.Load("/etc/hostname", error));
  EXPECT_EQ(error, "/etc/hostname: not a TrueType font");
}
