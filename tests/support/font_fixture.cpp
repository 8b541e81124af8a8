/*
 * Prepares the skin, icon sheet and fonts on an open drawing layer, and draws reference text to
 * compare with what the layer produced. ReferenceText builds the expected canvas, and
 * CountDifferences reads the surface back and compares it pixel by pixel. PanelTestBase ties these
 * together for panel tests: the layer opens as a member, SetUp adds the fonts, and TearDown
 * releases them while the layer is still open.
 */
#include "tests/support/font_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font_walk.h"
#include "platform/text/glyph.h"
#include "tests/support/report_log.h"

bool HaveJapaneseFont() {
  TextFace* f = TextFaceOpen("", 16);
  bool ok = TextFaceHasFont(f);
  TextFaceClose(f);
  return ok;
}

FontFixture::FontFixture(const DrawFixture& draw, int cacheOverride) {
  if (!draw.ok()) return;
  SD* skin = &g_SD[2];
  SD* icons = &g_SD[5];
  DTMEMORYTYPE type = DTMEMORYTYPE_VIDEO_RT;
  if (!DDCreateSurface(skin, 640, 480, 0, 0, type, 0, 0) || !DDCreateSurface(icons, 26 * 16, 16, 1, 0, type, 0, 0))
    return;
  PaintSheets();
  // The flags are changed in a copy, so an override does not leak into g_FontDef and later tests.
  FontDef defs[3];
  std::memcpy(defs, g_FontDef, sizeof defs);
  int cache = cacheOverride >= 0 ? cacheOverride : (draw.d3d() ? 0 : 1);
  defs[0].nCache = defs[1].nCache = cache;
  ok_ = DDCreateFontTable(g_Font, defs, 3);
}

void FontFixture::PaintSheets() {
  // SkinColor is constant within an 8 x 8 tile, so one fill a tile is exact. The tile at (16, 8)
  // gets 40 + (2 + 1) % 8 = 43.
  for (int y = 0; y < 480; y += 8)
    for (int x = 0; x < 640; x += 8) DDFillRect(&g_SD[2], x, y, 8, 8, static_cast<DWORD>(SkinColor(x, y)));
  for (int i = 0; i < 26; ++i) DDFillRect(&g_SD[5], i * 16, 0, 16, 16, static_cast<DWORD>(IconColor(i)));
}

FontFixture::~FontFixture() {
  for (Font& f : g_Font) f.Release();
  DDReleaseSD(&g_SD[2]);
  DDReleaseSD(&g_SD[5]);
}

ReferenceCanvas ReferenceText(const Font& font, const char* text, int x, int y, uint32_t color, uint32_t background,
                              bool icons) {
  ReferenceCanvas c{640, 480, std::vector<uint32_t>(640 * 480, background)};
  // Takes whichever handle the font holds, so the reference renders from the same font file.
  TextFace* face = font.m_hFont ? font.m_hFont : font.m_lpD3DXFont;
  ReferenceFont ref(TextFaceFile(face), font.nHeight, TextFaceHasBitmaps(face));
  FontWalker walk(text, font.m_nPitchX, font.m_nPitchY, icons);
  FontCell cell;
  while (walk.Next(&cell)) {
    int px = x + cell.cx, py = y + cell.cy;
    switch (cell.kind) {
      case FontCellKind::Full: ref.DrawCode(c, px, py, cell.code, cell.length, color); break;
      case FontCellKind::Single:
        // Single cells are shifted by integer division: a 16 x 16 pitch moves them 2 right and 0
        // down, a 32 x 32 pitch 4 right and 1 down.
        ref.DrawCode(c, px + font.m_nPitchX / 8, py + font.m_nPitchY / 16 - 1, cell.code, cell.length, color);
        break;
      case FontCellKind::Icon:
        for (int j = 0; j < font.m_nPitchY; ++j)
          for (int i = 0; i < font.m_nPitchX; ++i)
            if (px + i >= 0 && px + i < 640 && py + j >= 0 && py + j < 480)
              c.pixels[static_cast<size_t>(py + j) * 640 + px + i] =
                  i < 16 && j < 16 ? FixtureColor(FontFixture::IconColor(cell.code[0] - 'a')) : background;
        break;
      default: break;
    }
  }
  return c;
}

int CountDifferences(SD* sd, const ReferenceCanvas& expect, int x, int y, int w, int h, int tolerance) {
  std::vector<uint32_t> got = ReadRgb(sd, x, y, w, h);
  // A surface that cannot be locked counts as wrong in every pixel, so it cannot pass as a match.
  if (got.size() != static_cast<size_t>(w) * h) return w * h;
  int bad = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint32_t g = got[static_cast<size_t>(j) * w + i], e = expect.At(x + i, y + j);
      if (tolerance ? NearRgb(g, e, tolerance) : g == e) continue;
      // Reports the first five differences, then every fiftieth, to keep a wholly wrong picture
      // from flooding the output.
      if (++bad <= 5 || bad % 50 == 0)
        ADD_FAILURE() << "pixel (" << x + i << "," << y + j << ") " << std::hex << g << " != " << e;
    }
  return bad;
}

void PanelTestBase::SetUp() {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  ASSERT_TRUE(draw_.ok());
  fonts_ = std::make_unique<FontFixture>(draw_);
  ASSERT_TRUE(fonts_->ok());
  OpenTestReportLog();
  DDFillSurface(&g_BackBuffer, 1);
}

void PanelTestBase::TearDown() {
  // fonts_ is still null when SetUp skipped or failed early, and no report log was opened then.
  if (!fonts_) return;
  fonts_.reset();
  for (const std::string& line : ReportLogLines()) EXPECT_EQ(line.find("Vector"), std::string::npos) << line;
}

int PanelTestBase::Count(int x, int y, int w, int h, int pal) {
  // Exact matching works here because draw_ is 32 bits deep and loses no colour precision.
  std::vector<uint32_t> px = ReadRgb(&g_BackBuffer, x, y, w, h);
  return static_cast<int>(std::count(px.begin(), px.end(), FixtureColor(pal)));
}
