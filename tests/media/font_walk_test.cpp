#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/draw/font_walk.h"
#include "platform/core/text.h"
#include "platform/text/glyph.h"

namespace {

std::string Kinds(const char* text, bool icons) {
  static const char kLetter[] = {'F', '_', 's', ' ', 'i', '/'};  // in FontCellKind order
  std::string out;
  FontWalker walk(text, 16, 16, icons);
  FontCell cell;
  while (walk.Next(&cell)) out.push_back(kLetter[static_cast<int>(cell.kind)]);
  return out;
}

}  // namespace

TEST(FontWalk, ClassifiesBytes) {
  struct Case {
    const char* text;
    bool icons;
    const char* kinds;
  } cases[] = {
      {"ab c", true, "ii i"},    {"ab c", false, "ss s"}, {"ａｂ", true, "FF"},  // full-width letters are never icons
      {"あ　い", false, "F_F"},                                                  // the full-width space takes a cell
      {"\xB1\xDF", false, "ss"},                                                 // half-width katakana are single bytes
      {"x\x82", false, "ss"},                                                    // a lead byte at the end
      {"\x82\nx", false, "s/s"},                                                 // a lead byte before a newline
      {"\x82\x20", false, "s "},  // a lead byte before a byte that is no trail
  };
  for (const Case& c : cases) EXPECT_EQ(Kinds(c.text, c.icons), c.kinds) << c.text;
}

TEST(FontWalk, PlacesCellsOnTheGrid) {
  FontWalker walk("aあ\n b", 16, 16, false);
  std::vector<std::pair<int, int>> at;
  FontCell cell;
  while (walk.Next(&cell))
    if (cell.kind != FontCellKind::Newline) at.push_back({cell.cx, cell.cy});
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{0, 0}, {16, 0}, {0, 16}, {16, 16}}));
}

TEST(FontWalk, Measures) {
  struct Case {
    const char* text;
    int pitch;
    int w, h;
  } cases[] = {
      {"abc\n", 16, 48, 32},  // a trailing newline adds an empty line
      {"   ", 16, 48, 16},    // spaces still take their cells
      {"あい\nabc", 16, 48, 32}, {"\x82", 16, 16, 16}, {"\x82\n", 16, 16, 32}, {"", 16, 0, 16}, {"ab", 32, 64, 32},
  };
  for (const Case& c : cases) {
    int w = -1, h = -1;
    FontMeasureText(c.text, c.pitch, c.pitch, &w, &h);
    EXPECT_EQ(w, c.w) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
  }
  // Lines far longer than any buffer are measured in place.
  std::string longLine(100000, 'x');
  int w = 0, h = 0;
  FontMeasureText(longLine.c_str(), 16, 16, &w, &h);
  EXPECT_EQ(w, 1600000);
}

// The prefill is 256 full-width characters, each a real CP932 character (two
// of them exist in CP932 only).
TEST(FontWalk, PrefillAndHalfSheetText) {
  FontWalker walk(FullWidthPrefill, 16, 16, false);
  FontCell cell;
  int count = 0;
  while (walk.Next(&cell)) {
    ASSERT_EQ(cell.kind, FontCellKind::Full);
    uint32_t cp = 0;
    EXPECT_EQ(TextDecodeChar(cell.code, 2, &cp), 2);
    EXPECT_NE(cp, 0u) << count;
    ++count;
  }
  EXPECT_EQ(count, 256);

  // In the single-byte sheet's text, every byte c from 16 on is one cell, in
  // column c mod 16 of row c div 16: itself, or for a lead byte a byte that
  // draws nothing, so that no two bytes pair up into a kanji.
  std::string half = FontHalfSheetText();
  FontWalker sheet(half.c_str(), 16, 16, false);
  int c = 16;
  while (sheet.Next(&cell)) {
    if (cell.kind == FontCellKind::Newline) continue;
    ASSERT_EQ(cell.length, 1) << c;
    EXPECT_EQ(cell.cx, (c % 16) * 16) << c;
    EXPECT_EQ(cell.cy, (c / 16) * 16) << c;
    const auto b = static_cast<unsigned char>(cell.code[0]);
    uint32_t cp = 1;
    if (IsSjisLead(static_cast<unsigned char>(c)))
      EXPECT_TRUE(TextDecodeChar(cell.code, 1, &cp) == 1 && cp == 0) << c;
    else
      EXPECT_EQ(b, c);
    ++c;
  }
  EXPECT_EQ(c, 256);
  EXPECT_EQ(half.size(), 1u + 15 * 17);
}
