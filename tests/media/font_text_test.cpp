// Text styles drawn into the surfaces of each back end, against the test's own
// FreeType rendering of the same font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "platform/gfx/ddraw.h"
#include "platform/text/glyph.h"
#include "tests/support/font_fixture.h"
#include "tests/support/report_log.h"

namespace {

constexpr int kBackground = 1;

class FontModeTest : public ::testing::TestWithParam<DrawMode> {};

std::string ParamName(const ::testing::TestParamInfo<DrawMode>& p) { return DrawModeName(p.param); }

#define OPEN_FONTS(draw, fonts)                                 \
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed"; \
  DrawFixture draw(GetParam());                                 \
  ASSERT_TRUE(draw.ok());                                       \
  FontFixture fonts(draw);                                      \
  ASSERT_TRUE(fonts.ok())

// The full-width characters beyond the prefill that a test draws, all distinct.
std::string FreshFullWidth(int count) {
  std::string s;
  // Kanji rows 0x88..0x9F of CP932 are dense and none of them is in the prefill.
  for (int lead = 0x89; lead <= 0x9F && static_cast<int>(s.size()) < 2 * count; ++lead)
    for (int trail = 0x40; trail <= 0xFC && static_cast<int>(s.size()) < 2 * count; ++trail) {
      if (trail == 0x7F) continue;
      s.push_back(static_cast<char>(lead));
      s.push_back(static_cast<char>(trail));
    }
  return s;
}

}  // namespace

// A line of full-width and half-width text in each style lands on its cells
// exactly as FreeType draws the font (in 16-bit modes within one level).
TEST_P(FontModeTest, EachStyleMatchesTheReferenceRendering) {
  OPEN_FONTS(draw, fonts);
  const char* text = "A1あｱ漢ー！\\~";
  for (int style = 0; style < 3; ++style) {
    DDFillSurface(&g_BackBuffer, kBackground);
    g_Font[style].Draw(&g_BackBuffer, 37, 50, text);
    uint32_t color = FixtureColor(g_FontDef[style].nColorIndex);
    ReferenceCanvas expect = ReferenceText(g_Font[style], text, 37, 50, color, FixtureColor(kBackground), false);
    EXPECT_EQ(CountDifferences(&g_BackBuffer, expect, 0, 0, 640, 120, draw.tolerance()), 0) << "style " << style;
  }
}

// Centring on the skin's size: "abc\n" is 3 x 2 cells; with margin 8 the box
// is 56 x 32 at (292, 224), framed one pixel outside, the text 8 pixels in.
TEST_P(FontModeTest, BoxedTextCentresOnTheSkin) {
  OPEN_FONTS(draw, fonts);
  DDFillSurface(&g_BackBuffer, kBackground);
  g_Font[0].DrawInWindow(&g_BackBuffer, 10000, 10000, 0, 0, "abc\n", 8);
  ReferenceCanvas expect{640, 480, std::vector<uint32_t>(640 * 480, FixtureColor(kBackground))};
  for (int y = 223; y < 257; ++y)
    for (int x = 291; x < 349; ++x)
      expect.pixels[static_cast<size_t>(y) * 640 + x] = (x == 291 || x == 348 || y == 223 || y == 256)
                                                            ? FixtureColor(189)
                                                            : FixtureColor(FontFixture::SkinColor(x - 292, y - 224));
  for (int i = 0; i < 3; ++i)  // icons of a, b, c
    for (int y = 224; y < 240; ++y)
      for (int x = 300 + 16 * i; x < 316 + 16 * i; ++x)
        expect.pixels[static_cast<size_t>(y) * 640 + x] = FixtureColor(FontFixture::IconColor(i));
  EXPECT_EQ(CountDifferences(&g_BackBuffer, expect, 280, 210, 80, 60, draw.tolerance()), 0);
}

// The single-byte letter b is icon 1 while the icon sheet has a surface, the
// glyph b once it has none; the full-width letter is never an icon.
TEST_P(FontModeTest, LettersBecomeIconsWhileTheSheetIsLoaded) {
  OPEN_FONTS(draw, fonts);
  const uint32_t color = FixtureColor(190), back = FixtureColor(kBackground);
  DDFillSurface(&g_BackBuffer, kBackground);
  g_Font[0].Draw(&g_BackBuffer, 100, 100, "bｂ");
  EXPECT_EQ(CountDifferences(&g_BackBuffer, ReferenceText(g_Font[0], "bｂ", 100, 100, color, back, true), 90, 90, 60,
                             40, draw.tolerance()),
            0);
  DDReleaseSD(&g_SD[5]);
  DDFillSurface(&g_BackBuffer, kBackground);
  g_Font[0].Draw(&g_BackBuffer, 100, 100, "bｂ");
  EXPECT_EQ(CountDifferences(&g_BackBuffer, ReferenceText(g_Font[0], "bｂ", 100, 100, color, back, false), 90, 90, 60,
                             40, draw.tolerance()),
            0);
}

// A lead byte without its trail is a single-byte character that draws
// nothing, through the glyph cache as much as without it: at the end of a
// text and before a byte that is no trail.
TEST_P(FontModeTest, ALoneLeadByteDrawsNothing) {
  OPEN_FONTS(draw, fonts);
  auto drawn = [](const char* text) {
    DDFillSurface(&g_BackBuffer, kBackground);
    g_Font[0].Draw(&g_BackBuffer, 40, 40, text);
    return ReadRgb(&g_BackBuffer, 0, 0, 200, 100);
  };
  const std::vector<uint32_t> end = drawn("AB"), middle = drawn("A  B");
  for (const char* lead : {"\x90", "\xE0", "\x81", "\xFC"}) {
    EXPECT_EQ(drawn((std::string("AB") + lead).c_str()), end) << int(static_cast<unsigned char>(lead[0]));
    EXPECT_EQ(drawn((std::string("A") + lead + " B").c_str()), middle) << int(static_cast<unsigned char>(lead[0]));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FontModeTest, ::testing::ValuesIn(AllDrawModes()), ParamName);

// Glyph caches (DirectDraw's, and Direct3D's when asked for): the sheets give
// the same pixels as drawing every glyph; the first new full-width character
// takes cell 256 (column 0, row 8); once every cell is used (960 in
// DirectDraw), new characters are drawn uncached and the count stays; the
// full-width space is never registered.
TEST(FontCache, SheetsMatchTheUncachedPathAndFillWithoutEviction) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  for (DrawMode mode : {DrawMode::DD32, DrawMode::D3D32}) {
    SCOPED_TRACE(DrawModeName(mode));
    DrawFixture draw(mode);
    ASSERT_TRUE(draw.ok());
    std::string fresh = FreshFullWidth(1100);
    std::string line =
        "Ab\xB1\xDF"
        "0あ　" +
        fresh.substr(0, 2) + "~";
    std::vector<uint32_t> uncached;
    {
      FontFixture fonts(draw, 0);
      ASSERT_TRUE(fonts.ok());
      DDFillSurface(&g_BackBuffer, kBackground);
      g_Font[0].Draw(&g_BackBuffer, 20, 30, line.c_str());
      uncached = ReadRgb(&g_BackBuffer, 0, 0, 640, 80);
    }
    FontFixture fonts(draw, 1);
    ASSERT_TRUE(fonts.ok());
    FastFont* full = g_Font[0].m_lpFastFont_FullAdd;
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->m_nCapacity, draw.d3d() ? 1024 : 960);
    EXPECT_EQ(full->m_nCount, 256);
    DDFillSurface(&g_BackBuffer, kBackground);
    g_Font[0].Draw(&g_BackBuffer, 20, 30, line.c_str());
    EXPECT_EQ(ReadRgb(&g_BackBuffer, 0, 0, 640, 80), uncached);
    ASSERT_EQ(full->m_nCount, 257);  // the space was not registered
    EXPECT_EQ(std::string(full->m_Glyphs[256].code), fresh.substr(0, 2));
    EXPECT_EQ(full->m_Glyphs[256].x, 0);
    EXPECT_EQ(full->m_Glyphs[256].y, 128);

    // The rest of the cells fill up; the next new character finds none.
    const size_t more = static_cast<size_t>(full->m_nCapacity - 257);
    for (size_t i = 2; i < 2 * (1 + more); i += 64)
      g_Font[0].Draw(&g_BackBuffer, 0, 200, fresh.substr(i, std::min<size_t>(64, 2 * (1 + more) - i)).c_str());
    EXPECT_EQ(full->m_nCount, full->m_nCapacity);
    std::string last = fresh.substr(2 * (1 + more), 2);
    DDFillSurface(&g_BackBuffer, kBackground);
    g_Font[0].Draw(&g_BackBuffer, 20, 30, last.c_str());
    EXPECT_EQ(full->m_nCount, full->m_nCapacity);
    ReferenceCanvas expect =
        ReferenceText(g_Font[0], last.c_str(), 20, 30, FixtureColor(190), FixtureColor(kBackground), false);
    EXPECT_EQ(CountDifferences(&g_BackBuffer, expect, 0, 0, 640, 80, 0), 0);
  }
}

// At 16 bits a text pixel of palette colour c reads back as c's own 5-6-5
// value, not one step off.
TEST(FontColor, SixteenBitTextKeepsThePaletteColour) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  DrawFixture draw(DrawMode::DD16);
  ASSERT_TRUE(draw.ok());
  FontFixture fonts(draw);
  ASSERT_TRUE(fonts.ok());
  DDFillSurface(&g_BackBuffer, kBackground);
  g_Font[0].Draw(&g_BackBuffer, 0, 0, "■");
  EXPECT_EQ(ReadRaw(&g_BackBuffer, 8, 8), DDPalToRGB16(&g_Palette[190]));
  g_Font[1].Draw(&g_BackBuffer, 0, 0, "■");
  EXPECT_EQ(ReadRaw(&g_BackBuffer, 8, 8), DDPalToRGB16(&g_Palette[191]));
}

// Formatted text is cut at a character boundary within its buffer: a long
// data string cannot overflow it, and no lead byte loses its trail.
TEST(FontPrintf, BoundsTheFormattedText) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  DrawFixture draw(DrawMode::DD32);
  ASSERT_TRUE(draw.ok());
  FontFixture fonts(draw, 0);
  ASSERT_TRUE(fonts.ok());
  std::string data = "X";
  for (int i = 0; i < 400; ++i) data += "漢";  // 801 bytes: an odd cut would split a character
  DDFillSurface(&g_BackBuffer, kBackground);
  Font::Printf(&g_Font[0], &g_BackBuffer, 0, 0, "%s", data.c_str());
  std::string kept = data.substr(0, 255);  // "X" and 127 whole characters
  ReferenceCanvas expect =
      ReferenceText(g_Font[0], kept.c_str(), 0, 0, FixtureColor(190), FixtureColor(kBackground), false);
  EXPECT_EQ(CountDifferences(&g_BackBuffer, expect, 0, 0, 640, 16, 0), 0);
  // 512 bytes for the boxed form: the box is sized to what was kept.
  DDFillSurface(&g_BackBuffer, kBackground);
  Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, 0, 100, 0, 0, "%s%s", data.c_str(), "\n\n");
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100, 116), FixtureColor(189));  // the frame under one line
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100, 117), FixtureColor(kBackground));
}

// A font that cannot be made whole fails its creation (and so the start-up
// step), with the reason in the report log, and is not listed for recovery.
TEST(FontCreate, FailsWhenItsWorkSurfaceCannotBeMade) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  DrawFixture draw(DrawMode::DD32);
  ASSERT_TRUE(draw.ok());
  OpenTestReportLog();
  DDSetFault(DDFault::SystemSurface, 1);
  FontDef defs[3];
  std::memcpy(defs, g_FontDef, sizeof defs);
  EXPECT_FALSE(DDCreateFontTable(g_Font, defs, 3));
  std::vector<std::string> lines = ReportLogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DDCreateSurface Font::Work"), lines.end());
  EXPECT_TRUE(DDFontList.empty());
  for (Font& f : g_Font) f.Release();
}

// 3-D: text drawn while a caller's sprite batch is open lands on top of the
// blits queued before it, as it does outside a batch.
TEST(FontD3D, TextInsideAnOpenBatchStaysOnTop) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  DrawFixture draw(DrawMode::D3D32);
  ASSERT_TRUE(draw.ok());
  FontFixture fonts(draw);
  ASSERT_TRUE(fonts.ok());
  DDFillSurface(&g_BackBuffer, kBackground);
  DDBeginSpriteBatch(1);
  DDBltFast(&g_BackBuffer, 0, 0, 200, 40, &g_SD[2], 0, 0, 0);
  g_Font[0].Draw(&g_BackBuffer, 20, 10, "前景の文字");
  DDEndSpriteBatch();
  ReferenceCanvas expect =
      ReferenceText(g_Font[0], "前景の文字", 20, 10, FixtureColor(190), FixtureColor(kBackground), false);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (expect.At(x, y) != FixtureColor(190))
        expect.pixels[static_cast<size_t>(y) * 640 + x] = FixtureColor(FontFixture::SkinColor(x, y));
  EXPECT_EQ(CountDifferences(&g_BackBuffer, expect, 0, 0, 200, 40, 0), 0);
}
