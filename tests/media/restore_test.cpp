// Recovery after a lost device (3-D) or lost surfaces (2-D): every surface and
// font comes back, and the next frame equals the one before the loss.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/restore.h"
#include "platform/text/glyph.h"
#include "tests/support/font_fixture.h"

namespace {

// Surface 3 from a picture file and surface 22 blank, drawn into each frame.
struct Scene {
  explicit Scene(const DrawFixture& draw) {
    draw.WriteBmp("bmp/Title.bmp", MakeRgbBmp(64, 32, [](int x, int y) {
                    return static_cast<uint32_t>(((x * 4) << 16) | ((y * 8) << 8) | 0x40);
                  }));
    const int rows[] = {3, 22};
    ok = DDCreateSurfaceTable(g_SD, rows, 2);
    if (ok) DDFillRect(&g_SD[22], 0, 0, 640, 480, 77);
  }
  ~Scene() {
    DDReleaseSD(&g_SD[3]);
    DDReleaseSD(&g_SD[22]);
  }
  std::vector<uint32_t> Frame() {
    DDFillSurface(&g_BackBuffer, 1);
    DDBltFast(&g_BackBuffer, 10, 10, 64, 32, &g_SD[3], 0, 0, 0);
    DDBltFast(&g_BackBuffer, 100, 10, 32, 32, &g_SD[22], 0, 0, 0);
    g_Font[0].DrawInWindow(&g_BackBuffer, 10000, 200, 0, 0, "復旧テスト abc ﾃｽﾄ\n２行目", 8);
    g_Font[1].Draw(&g_BackBuffer, 20, 300, "灰色の行");
    return ReadRgb(&g_BackBuffer, 0, 0, 640, 480);
  }
  bool ok = false;
};

std::vector<uint32_t> SheetPixels(FastFont* sheet) {
  return sheet ? ReadRgb(&sheet->m_Sheet, 0, 0, sheet->m_Sheet.nWidth, sheet->m_Sheet.nHeight)
               : std::vector<uint32_t>();
}

// Style 0's two sheets and its glyph count, to compare across a recovery.
struct SheetState {
  std::vector<uint32_t> half = SheetPixels(g_Font[0].m_lpFastFont_Half);
  std::vector<uint32_t> full = SheetPixels(g_Font[0].m_lpFastFont_FullAdd);
  int registered = g_Font[0].m_lpFastFont_FullAdd->m_nCount;
  bool operator==(const SheetState&) const = default;
};

class RestoreModeTest : public ::testing::TestWithParam<DrawMode> {};
std::string ParamName(const ::testing::TestParamInfo<DrawMode>& p) { return DrawModeName(p.param); }

}  // namespace

// 3-D: while the device stays lost nothing is released and the answer is 0;
// once it can be reset, file surfaces are loaded again, blank ones come back
// marked, the font sheets that lost their pixels are drawn again, and the
// frame is the same as before.
TEST(RestoreD3D, ResetRebuildsSurfacesAndFonts) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  for (DrawMode mode : {DrawMode::D3D32, DrawMode::D3D16Window}) {
    DrawFixture draw(mode);
    ASSERT_TRUE(draw.ok());
    FontFixture fonts(draw, 1);  // with sheets, so that their recovery shows
    ASSERT_TRUE(fonts.ok());
    Scene scene(draw);
    ASSERT_TRUE(scene.ok);
    const std::vector<uint32_t> before = scene.Frame();
    const SheetState sheets;

    lpDevice->SimulateLoss(D3DLossState::Lost);
    EXPECT_EQ(DDRestoreSurface(), 0);
    EXPECT_EQ(DDRestoreSurface(), 0);
    EXPECT_NE(g_SD[3].lpDT->lpTexture, nullptr);  // nothing released while the device cannot be reset
    EXPECT_NE(g_BackBuffer.lpDT->lpSurface, nullptr);

    lpDevice->SimulateLoss(D3DLossState::NotReset);
    EXPECT_EQ(DDRestoreSurface(), 1);
    EXPECT_EQ(g_SD[3].bLostContent, 0);
    EXPECT_EQ(g_SD[22].bLostContent, 1);  // its owner draws it again
    EXPECT_EQ(g_Font[0].m_lpFastFont_Half->m_Sheet.bLostContent, 0);
    EXPECT_EQ(g_Font[0].m_lpFastFont_FullAdd->m_Sheet.bLostContent, 0);
    EXPECT_TRUE(SheetState() == sheets);
    EXPECT_EQ(lpDevice->TestCooperativeLevel(), D3D_OK);

    DDFillRect(&g_SD[22], 0, 0, 640, 480, 77);  // the owners' redraw
    g_SD[22].bLostContent = 0;
    FontFixture::PaintSheets();
    EXPECT_EQ(scene.Frame(), before) << DrawModeName(mode);
  }
}

// A device that was not lost is left alone.
TEST(RestoreD3D, NothingToDoWhenTheDeviceIsFine) {
  DrawFixture draw(DrawMode::D3D32);
  ASSERT_TRUE(draw.ok());
  Scene scene(draw);
  ASSERT_TRUE(scene.ok);
  D3DTexture* texture = g_SD[3].lpDT->lpTexture;
  EXPECT_EQ(DDRestoreSurface(), 0);
  EXPECT_EQ(g_SD[3].lpDT->lpTexture, texture);
  EXPECT_EQ(g_SD[22].bLostContent, 0);
}

// 2-D: lost video-memory surfaces are restored with their pictures, the
// blank one is marked, every font sheet is drawn again to the same pixels and
// the glyph count does not change.
TEST_P(RestoreModeTest, LostSurfacesComeBack) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  DrawFixture draw(GetParam());
  ASSERT_TRUE(draw.ok());
  FontFixture fonts(draw);
  ASSERT_TRUE(fonts.ok());
  Scene scene(draw);
  ASSERT_TRUE(scene.ok);
  const std::vector<uint32_t> before = scene.Frame();
  const SheetState sheets;
  EXPECT_TRUE(DDRestore());  // nothing lost: nothing changes
  EXPECT_EQ(g_SD[22].bLostContent, 0);

  g_lpDD->SimulateLoss();
  ASSERT_EQ(g_PrimarySD.lpDDRec->lpSurface->IsLost(), DDERR_SURFACELOST);
  EXPECT_TRUE(DDRestore());
  EXPECT_NE(g_PrimarySD.lpDDRec->lpSurface->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(g_SD[3].bLostContent, 0);
  EXPECT_EQ(g_SD[22].bLostContent, 1);
  EXPECT_TRUE(SheetState() == sheets);  // pixels and the glyph count

  DDFillRect(&g_SD[22], 0, 0, 640, 480, 77);
  g_SD[22].bLostContent = 0;
  FontFixture::PaintSheets();
  EXPECT_EQ(scene.Frame(), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, RestoreModeTest, ::testing::Values(DrawMode::DD8, DrawMode::DD16, DrawMode::DD32),
                         ParamName);

// 2-D at 8 bits in the middle of a fade: the display palette comes back as
// the working palette, not the master one.
TEST(RestoreDD, EightBitsTakesTheWorkingPalette) {
  DrawFixture draw(DrawMode::DD8);
  ASSERT_TRUE(draw.ok());
  for (int i = 0; i < 256; ++i) g_PaletteWork[i] = PALETTEENTRY{static_cast<BYTE>(i / 2), 0, 0, 0};
  g_lpDD->SimulateLoss();
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(std::memcmp(g_lpDDPalette->Entries(), g_PaletteWork, sizeof g_PaletteWork), 0);
}
