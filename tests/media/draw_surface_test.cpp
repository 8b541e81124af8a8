// Surfaces from files and blank ones, the table, the link of surface 8, the
// palette file, the transparent colour and the index image.
#include <gtest/gtest.h>

#include <cstring>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/gfx/d3d.h"
#include "platform/window/msgbox.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/report_log.h"

namespace {

// Creates surfaces from bitmaps written on the spot and checks their sizes, raw pixels, place in
// the surface list and behaviour on failure. A typical test writes a file under bmp/, passes row
// numbers to DDCreateSurfaceTable and reads g_SD at the same numbers; the row decides the file
// name, so the file has to be there before the call. Direct3D surfaces are inspected through lpDT
// and DirectDraw ones through lpDDRec, which is why some checks branch on the back end. The
// SurfaceModes tests run in each draw mode, the plain ones in the modes they name.
class SurfaceModes : public ::testing::TestWithParam<DrawMode> {};
std::string ParamName(const ::testing::TestParamInfo<DrawMode>& p) { return DrawModeName(p.param); }

// A sheet of palette colours: column x shows palette number 1 + x % 200,
// row y adds nothing (so mirrored cells are easy to tell).
TestBmp ColumnSheet(int w, int h) {
  // Starting at 1 keeps number 0, the transparent one, out of the sheet. The numbers repeat after
  // 200 columns.
  return MakeIndexedBmp(w, h, FixturePalette(), [](int x, int) { return static_cast<uint32_t>(1 + x % 200); });
}

int IndexOf(SD* sd, int x, int y) {
  SDLockGuard lock;
  if (!lock.Lock(sd)) return -1;
  // At 8 bits the pixels are the palette numbers themselves. Deeper surfaces need the separate
  // index image, one byte per pixel, with rows stepped by the pitch of the lock. A result of -1
  // means that the lock failed or there is no image.
  const BYTE* image = lock.m_lpSD->lpDT ? lock.m_lpSD->lpDT->lpIndexImage : lock.m_lpSD->lpDDRec->lpIndexImage;
  if (lock.m_nBpp == 8) return lock.m_pBits[static_cast<size_t>(y) * lock.m_nPitch + x];
  return image ? image[static_cast<size_t>(y) * lock.m_nPitch + x] : -1;
}

}  // namespace

TEST_P(SurfaceModes, APictureLoadsWithItsColoursAndTheKeyWhereItIsTransparent) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  // Row 0: palette colours 1..8; row 1: the transparent colour.
  fx.WriteBmp("bmp/Symbol.bmp", MakeIndexedBmp(8, 2, FixturePalette(), [](int x, int y) {
                return y == 0 ? static_cast<uint32_t>(1 + x) : 0u;
              }));
  const int rows[] = {5};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  SD* sd = &g_SD[5];
  EXPECT_EQ(sd->nWidth, 8);
  EXPECT_EQ(sd->nHeight, 2);
  std::vector<uint32_t> px = ReadRgb(sd, 0, 0, 8, 2);
  ASSERT_EQ(px.size(), 16u);
  for (int x = 0; x < 8; ++x) EXPECT_TRUE(NearRgb(px[x], FixtureColor(1 + x), fx.tolerance())) << x;
  if (fx.d3d()) {
    // Every file texture has the key applied: transparent pixels are 0.
    EXPECT_EQ(ReadRaw(sd, 0, 1), 0u);
    EXPECT_STREQ(sd->szSurfaceType, "OffScreenFromFile");
    EXPECT_EQ(DDSurfaceList.back(), sd);
  } else {
    // DirectDraw leaves out transparent pixels by comparing them with the key during the blit, so
    // the surface stores the key itself.
    EXPECT_EQ(ReadRaw(sd, 0, 1), g_dwColorKey);
  }
  EXPECT_STREQ(sd->szFileName, "bmp\\Symbol.bmp");
  DDReleaseSurface(sd);
  EXPECT_FALSE(DDHasSurface(sd));
  EXPECT_EQ(sd->nWidth, 8);  // sizes stay
}

TEST_P(SurfaceModes, MirroredCellsOfTheUnitSheetLookTheSameOnBothBackEnds) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  // 100 wide, mirror cells of 48: two whole cells, 4 columns left over.
  fx.WriteBmp("bmp/Character.bmp", ColumnSheet(100, 48));
  const int rows[] = {7, 8};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 2));
  SD* sheet = &g_SD[8];
  EXPECT_EQ(sheet->nWidth, 100);
  EXPECT_EQ(sheet->nHeight, 48);
  if (fx.d3d()) {
    // Drawn through its link: no texture of its own, not listed.
    EXPECT_EQ(sheet->lpLink, &g_SD[7]);
    ASSERT_NE(sheet->lpDT, nullptr);
    EXPECT_EQ(sheet->lpDT->lpTexture, nullptr);
    EXPECT_EQ(sheet->nRealWidth, 100);
    for (SD* s : DDSurfaceList) EXPECT_NE(s, sheet);
  }
  // Cell 1 of the mirrored sheet onto the back buffer.
  DDFillRect(&g_BackBuffer, 0, 0, 200, 100, 3);
  // Each 48-wide cell is mirrored within itself. Cell 1 covers columns 48 to 95, so its first
  // pixel shows original column 95, colour 96, and its last shows column 48, colour 49.
  ASSERT_TRUE(DDBltFast(&g_BackBuffer, 10, 10, 48, 48, sheet, 48, 0, 1));
  for (int j = 0; j < 48; ++j) {
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 10 + j, 20), FixtureColor(1 + 95 - j), fx.tolerance())) << j;
  }
  if (!fx.d3d()) {
    // The real mirrored copy leaves the partial last cell empty.
    DDFillRect(&g_BackBuffer, 0, 0, 10, 10, 0);
    // Columns 96 to 99 make no whole cell, so column 97 must hold the same raw value as a fill
    // with colour 0.
    EXPECT_EQ(ReadRaw(sheet, 97, 5), ReadRaw(&g_BackBuffer, 0, 0));
  }
  // Releasing the linked surface leaves the list alone.
  const size_t listed = DDSurfaceList.size();
  DDReleaseSurface(sheet);
  EXPECT_EQ(DDSurfaceList.size(), listed);
}

TEST_P(SurfaceModes, AnOptionalMissingRowIsSkippedAndDrawsNothing) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  const int rows[] = {11};
  // Row 11 may lack its file: creation still succeeds without a message box, and the later calls
  // on the empty surface have to return false and leave the back buffer alone.
  EXPECT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  EXPECT_FALSE(DDHasSurface(&g_SD[11]));
  EXPECT_TRUE(MessageBoxTakeRecord().empty());
  DDFillRect(&g_BackBuffer, 0, 0, 64, 64, 7);
  const uint32_t before = ReadRaw(&g_BackBuffer, 5, 5);
  EXPECT_FALSE(DDBltFast(&g_BackBuffer, 0, 0, 32, 32, &g_SD[11], 0, 0, 0));
  EXPECT_FALSE(DDBlt(&g_BackBuffer, 0, 0, 64, 64, &g_SD[11], 0, 0, 32, 32, 1));
  EXPECT_FALSE(DDFillRect(&g_SD[11], 0, 0, 8, 8, 3));
  EXPECT_FALSE(DDChangeColor(&g_SD[11], 0, 0, 8, 8, g_Palette, g_Palette + 1, 1));
  EXPECT_EQ(ReadRaw(&g_BackBuffer, 5, 5), before);
}

TEST_P(SurfaceModes, AMissingRowShowsItsBoxAndFails) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  const int rows[] = {2};
  // Unlike row 11, row 2 is required, so its missing file fails the call and shows exactly one box
  // naming it.
  EXPECT_FALSE(DDCreateSurfaceTable(g_SD, rows, 1));
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "bmp\\Window.bmp の読み込みに失敗！");
}

TEST_P(SurfaceModes, CreatingAnEntryTwiceKeepsOneListEntry) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  fx.WriteBmp("bmp/Time.bmp", ColumnSheet(16, 8));
  const size_t before = DDSurfaceList.size();
  const int rows[] = {16, 16, 18};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 3));
  if (fx.d3d()) {
    // Three rows give two new list entries: row 16 is created again in place and row 18 adds its
    // own. A duplicate pointer would make a walk over the list visit the surface twice.
    EXPECT_EQ(DDSurfaceList.size(), before + 2);
    // The blank system-memory row: no render target, CPU drawn.
    EXPECT_EQ(g_SD[18].lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
    EXPECT_EQ(g_SD[18].lpDT->bRenderTarget, 0);
    EXPECT_STREQ(g_SD[18].szFileName, "E");
  }
  EXPECT_EQ(g_SD[18].nWidth, 128);
  EXPECT_EQ(g_SD[18].nHeight, 96);
}

TEST_P(SurfaceModes, TheIndexImageRecordsEachPixelsPaletteNumber) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  // Every palette number once, on a 16 x 16 sheet.
  fx.WriteBmp("bmp/MapChara.bmp", EveryIndexSheet());
  const int rows[] = {14};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  // Steps of 17 go down the sheet's diagonal, with 1 at (1, 0) and 18 at (2, 1), so a mix-up of
  // row and column shows.
  for (int i = 1; i < 256; i += 17) EXPECT_EQ(IndexOf(&g_SD[14], i % 16, i / 16), i) << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, SurfaceModes, ::testing::ValuesIn(AllDrawModes()), ParamName);

TEST(Surfaces, PowerOfTwoAndSquareTexturesDrawTheSamePixels) {
  std::vector<uint32_t> plain, rounded;
  for (DWORD caps : {0u, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY}) {
    D3DCaps c;
    c.TextureCaps = caps;
    // The fixture opens the device, so the capabilities have to be in place before it is built.
    D3DSetTestCaps(c);
    DrawFixture fx(DrawMode::D3D32, &c);
    ASSERT_TRUE(fx.ok());
    fx.WriteBmp("bmp/Title.bmp", MakeRgbBmp(100, 60, [](int x, int y) { return 0x010203u * (x + y) ^ 0x400000u; }));
    const int rows[] = {3};
    ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
    EXPECT_EQ(g_SD[3].nWidth, 100);
    EXPECT_EQ(g_SD[3].nHeight, 60);
    // Width 100 rounds up to 128. Height 60 alone would need only 64, but the square rule makes it
    // 128 as well.
    EXPECT_EQ(g_SD[3].nRealWidth, caps ? 128 : 100);
    EXPECT_EQ(g_SD[3].nRealHeight, caps ? 128 : 60);
    DDFillSurface(&g_BackBuffer, 1);
    // The picture is drawn at twice its size, 200 x 120. The 220 x 130 area read afterwards
    // includes a margin, so texture padding leaking over the edge would make the two results
    // differ.
    ASSERT_TRUE(DDBlt(&g_BackBuffer, 0, 0, 200, 120, &g_SD[3], 0, 0, 100, 60, 0));
    (caps ? rounded : plain) = ReadRgb(&g_BackBuffer, 0, 0, 220, 130);
  }
  EXPECT_EQ(plain, rounded);
}

TEST(Surfaces, NoVideoMemoryMovesATextureToSystemMemoryWithAReportLine) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  OpenTestReportLog();
  fx.WriteBmp("bmp/MapChip.bmp", ColumnSheet(32, 32));
  // The fault hits two creations, one per row: 12 comes from a file and 22 is blank. Both fall
  // back to system memory, so the table still succeeds and two lines are logged.
  D3DSetFault(D3DFault::OutOfVideoMemory, 2);
  const int rows[] = {12, 22};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 2));
  EXPECT_EQ(g_SD[12].lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
  EXPECT_EQ(g_SD[22].lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "VRAM不足のためシステムメモリにテクスチャを作成します。(bmp\\MapChip.bmp)");
  EXPECT_EQ(lines[1], "VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
  // Still drawn (by the CPU path).
  ASSERT_TRUE(DDBltFast(&g_BackBuffer, 0, 0, 32, 32, &g_SD[12], 0, 0, 0));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 3, 3), FixtureColor(4));
}

TEST(Surfaces, TypeTwoFileSurfacesAreTypeZero) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  fx.WriteBmp("bmp/Event.bmp", ColumnSheet(8, 8));
  SD sd;
  // VIDEO_NORT is asked for, yet the record ends up with VIDEO_RT and bRenderTarget 0, so the type
  // alone does not tell whether a texture is a render target. A return value of 0 means success.
  EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Event.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_NORT, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(sd.lpDT->nMemoryType, DTMEMORYTYPE_VIDEO_RT);
  EXPECT_EQ(sd.lpDT->bRenderTarget, 0);
  // The surface list holds pointers, so a local SD has to be released before it goes out of scope.
  DDReleaseSD(&sd);
}

TEST(Surfaces, BrokenOrOverlongPicturesAreLoadFailures) {
  for (DrawMode m : {DrawMode::D3D32, DrawMode::DD16}) {
    DrawFixture fx(m);
    ASSERT_TRUE(fx.ok());
    // The 16 x 16 pixels alone need 256 bytes, so a file cut to 200 cannot hold them.
    std::string truncated = EncodeBmp(ColumnSheet(16, 16)).substr(0, 200);
    FILE* f = std::fopen("bmp/Broken.bmp", "wb");
    std::fwrite(truncated.data(), 1, truncated.size(), f);
    std::fclose(f);
    SD sd;
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Broken.bmp", 0, fx.bpp(), 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0),
              LOADIMAGE_ERR);
    EXPECT_FALSE(DDHasSurface(&sd));
    std::string longName = "bmp\\" + std::string(300, 'a') + ".bmp";
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, longName.c_str(), 0, fx.bpp(), 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0),
              LOADIMAGE_ERR);
    DDReleaseSD(&sd);
  }
}

TEST(Surfaces, SixteenBitCopyOfTrueColourPicturesNeverMakesTransparentPixels) {
  DrawFixture fx(DrawMode::DD16);
  ASSERT_TRUE(fx.ok());
  ASSERT_EQ(g_dwColorKey, 0xF81Fu);  // magenta in 565
  // The key itself, a colour that rounds onto the key, the same with blue at
  // its maximum (the key's own blue is at its maximum), and a plain colour.
  const uint32_t colours[] = {0xFF00FF, 0xFC02FC, 0xFE01FF, 0x102030};
  fx.WriteBmp("bmp/Word.bmp", MakeRgbBmp(4, 1, [&](int x, int) { return colours[x]; }));
  const int rows[] = {20};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  EXPECT_EQ(ReadRaw(&g_SD[20], 0, 0), 0xF81Fu);
  // A colour that only rounds to 0xF81F loses one step of blue and becomes 0xF81E, nearly the same
  // to the eye but not the key. The exact key colour 0xFF00FF stays transparent.
  EXPECT_EQ(ReadRaw(&g_SD[20], 1, 0), 0xF81Eu);
  EXPECT_EQ(ReadRaw(&g_SD[20], 2, 0), 0xF81Eu);
  EXPECT_EQ(ReadRaw(&g_SD[20], 3, 0),
            (ReduceChannel(0x10, 31) << 11 | ReduceChannel(0x20, 63) << 5 | ReduceChannel(0x30, 31)));
}

TEST(Surfaces, AnEightBitDisplayCopiesOnlyPalettePictures) {
  DrawFixture fx(DrawMode::DD8);
  ASSERT_TRUE(fx.ok());
  const std::vector<uint32_t> palette = FixturePalette();
  TestBmp four = MakeIndexedBmp(6, 3, std::vector<uint32_t>(palette.begin(), palette.begin() + 16),
                                [](int x, int y) { return static_cast<uint32_t>((x + y) % 16); });
  // At 4 bits one byte of the file holds two pixels, so copying bytes straight across would give
  // wrong numbers. The palette is cut to 16 entries to match.
  four.bits = 4;
  fx.WriteBmp("bmp/Debug.bmp", four);
  fx.WriteBmp("bmp/Number.bmp", MakeRgbBmp(6, 3, [](int, int) { return 0x123456u; }));
  const int rows[] = {1, 19};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 2));
  // The 4-bit picture is expanded to one palette number per pixel.
  EXPECT_EQ(ReadRaw(&g_SD[1], 5, 2), 7u);
  EXPECT_EQ(ReadRaw(&g_SD[1], 0, 0), 0u);
  // A true-colour picture has no palette numbers: the surface stays filled with 0.
  EXPECT_EQ(ReadRaw(&g_SD[19], 3, 1), 0u);
}

TEST(Surfaces, PaletteLoadFailsWithoutAPictureAndReadsOnlyInsideASmallOne) {
  DrawFixture fx(DrawMode::DD32);
  ASSERT_TRUE(fx.ok());
  PALETTEENTRY pal[256] = {};
  EXPECT_FALSE(DDLoadPaletteFromFile(pal, "bmp\\Nothing.bmp", 0));
  // 16 x 10: only block rows 0 and 1 are inside the picture.
  fx.WriteBmp("bmp/Small.bmp", MakeIndexedBmp(16, 10, FixturePalette(), [](int x, int y) {
                return y < 8 ? 0u : static_cast<uint32_t>(16 * (y - 8) + x);
              }));
  EXPECT_TRUE(DDLoadPaletteFromFile(pal, "bmp\\Small.bmp", 0));
  // Entry i lies at column i % 16 and row 8 + i / 16. Entry 17 is at (1, 9), inside the picture;
  // 40 would be at (8, 10), just below the last row, so it keeps the zero it started with.
  EXPECT_EQ(pal[17].peRed, FixtureColor(17) >> 16);
  EXPECT_EQ(pal[40].peRed, 0);
}
