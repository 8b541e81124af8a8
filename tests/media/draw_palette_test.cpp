// Palette colours, fades, rotation, recolouring, the index shift and the
// banner effects, checked on what the screen shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/gfx/pixel.h"
#include "platform/gfx/presenter.h"
#include "tests/support/draw_fixture.h"

namespace {

// Draws bands and sheets of known palette colours, runs palette or banner routines over them, and
// compares the result with values worked out separately here. In all but PaletteBlend, a
// DrawFixture opens one back end and sets up the shared globals that helpers and routines work on.
// The PaletteModes tests run once per draw mode; the others fix the mode whose arithmetic they
// check. The fades keep their angle between calls, so the number and order of fade calls within a
// test matter.
std::string ParamName(const ::testing::TestParamInfo<DrawMode>& p) { return DrawModeName(p.param); }

// Presents the back buffer as the frame loop does and returns what the
// screen shows (at 8 bits: through the display palette).
std::vector<uint32_t> Screen() {
  // The frame has to be presented first, because PresenterLastFrame reads what was shown last, not
  // the back buffer. A flip also exchanges the buffers, so a test that goes on after Screen() must
  // draw its scene again.
  if (lpDTCon) {
    DDEndScene();
    lpDevice->Present();
  } else if (g_DDConfig.nWindowMode == 0) {
    g_PrimarySD.lpDDRec->lpSurface->Flip(nullptr, DDFLIP_WAIT);
  } else {
    RECT r = g_ClientRect;
    g_PrimarySD.lpDDRec->lpSurface->Blt(&r, g_BackBuffer.lpDDRec->lpSurface, nullptr, DDBLT_WAIT, nullptr);
  }
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PresenterLastFrame(px, w, h);
  return px;
}

// Palette colour 100 + (x / 8) % 50 in vertical bands.
void DrawScene() {
  for (int i = 0; i < 80; ++i) DDFillRect(&g_BackBuffer, i * 8, 0, 8, 480, 100 + i % 50);
}

void Fade(bool out, double speed, bool skip = false) {
  if (out) {
    DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, speed, g_Palette, skip);
  } else {
    DDFadeIn(g_PaletteWork, 0, 255, 0, 0, 0, speed, g_Palette, skip);
  }
}

// Runs a fade to its end, one step per frame; with `draw` each frame draws
// the scene first, as the scenes' fade-in state does.
int StepsUntilDone(bool out, double speed, bool draw = false) {
  // The count includes the call that reports completion, so a fade of ten steps returns 10. The
  // limit of 99 calls turns a fade that does not end into -1 instead of a hang.
  for (int n = 1; n < 100; ++n) {
    if (draw) DrawScene();
    const bool done = out ? DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, speed, g_Palette, false)
                          : DDFadeIn(g_PaletteWork, 0, 255, 0, 0, 0, speed, g_Palette, false);
    if (done) return n;
  }
  return -1;
}

class PaletteModes : public ::testing::TestWithParam<DrawMode> {};

}  // namespace

TEST_P(PaletteModes, ThePaletteHoldsWhatItsModeKeepsThere) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  // Only DirectDraw at 16 bits stores reduced channels: red and blue run from 0 to 31 and green
  // from 0 to 63. Direct3D keeps full bytes.
  const bool dd16 = !fx.d3d() && fx.bpp() == 16;
  for (int i = 1; i < 256; i += 13) {
    const uint32_t c = FixtureColor(i);
    uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (dd16) {  // the display's precision
      r = ReduceChannel(r, 31);
      g = ReduceChannel(g, 63);
      b = ReduceChannel(b, 31);
    }
    EXPECT_EQ(g_Palette[i].peRed, r) << i;
    EXPECT_EQ(g_Palette[i].peGreen, g) << i;
    EXPECT_EQ(g_Palette[i].peBlue, b) << i;
  }
  EXPECT_EQ(std::memcmp(g_Palette, g_PaletteWork, sizeof(g_Palette)), 0);
}

TEST_P(PaletteModes, FadesEndOnBlackAndOnThePictureItself) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  DrawScene();
  const std::vector<uint32_t> picture = Screen();
  ASSERT_FALSE(picture.empty());
  // Fade-in: the first step is black, the step that completes is the picture.
  Fade(false, 10);
  EXPECT_EQ(Screen()[1000], 0u);
  // The single step above used one of the fade's ten, so nine are left. In Direct3D a step lays
  // black over the back buffer, so without a fresh scene each time the darkening would add up.
  ASSERT_EQ(StepsUntilDone(false, 10, true), 9);
  EXPECT_EQ(Screen(), picture);
  // Fade-out ends on full black over the whole screen.
  ASSERT_EQ(StepsUntilDone(true, 10, true), 10);
  std::vector<uint32_t> black = Screen();
  EXPECT_EQ(black, std::vector<uint32_t>(black.size(), 0u));
}

TEST_P(PaletteModes, RecolouringAndTheIndexShiftKeepTransparentPixels) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  // Every palette number once.
  fx.WriteBmp("bmp/MapChara.bmp", EveryIndexSheet());
  const int rows[] = {14};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  DDShiftPaletteIndex(&g_SD[14]);
  DDFillSurface(&g_BackBuffer, 200);
  DDBltFast(&g_BackBuffer, 0, 0, 16, 16, &g_SD[14], 0, 0, 1);
  for (int c = 0; c < 256; ++c) {
    // Numbers 7 to 181 move up by 3, apart from 43: 7 becomes 10 and 181 becomes 184, while 6, 43
    // and 182 stay. Number 0 is transparent and lets the background, colour 200, through.
    const bool shifted = c >= 7 && c <= 181 && c != 43;
    const uint32_t want = c == 0 ? FixtureColor(200) : FixtureColor(shifted ? c + 3 : c);
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, c % 16, c / 16), want, fx.tolerance())) << c;
  }
}

TEST_P(PaletteModes, ChangeColorTakesTheFirstMatchOncePerPixel) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  fx.WriteBmp("bmp/Effect.bmp", MakeIndexedBmp(32, 8, FixturePalette(), [](int x, int) {
                return x < 8 ? 0u : x < 16 ? 10u : x < 24 ? 20u : 30u;
              }));
  const int rows[] = {17};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  // 10 -> 20 and 20 -> 30: a pixel of 10 must not go on to 30.
  PALETTEENTRY from[2] = {g_Palette[10], g_Palette[20]};
  PALETTEENTRY to[2] = {g_Palette[20], g_Palette[30]};
  const std::vector<uint32_t> before = ReadRgb(&g_SD[17], 0, 0, 32, 8);
  EXPECT_TRUE(DDChangeColor(&g_SD[17], 0, 0, 32, 8, from, to, 2));
  if (fx.bpp() == 8) {
    EXPECT_EQ(ReadRgb(&g_SD[17], 0, 0, 32, 8), before);  // the display palette does this at 8 bits
    return;
  }
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_SD[17], 10, 3), FixtureColor(20), fx.tolerance()));
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_SD[17], 18, 3), FixtureColor(30), fx.tolerance()));
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_SD[17], 26, 3), FixtureColor(30), fx.tolerance()));
  if (fx.d3d()) {
    EXPECT_EQ(ReadRaw(&g_SD[17], 2, 2), 0u);  // transparent stays transparent
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PaletteModes, ::testing::ValuesIn(AllDrawModes()), ParamName);

TEST(Fades, StepsPerSpeedSkipAndRearming) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  EXPECT_EQ(StepsUntilDone(true, 10), 10);  // 90, 80, ..., 10, then 0
  EXPECT_EQ(StepsUntilDone(true, 20), 6);   // 90, 70, 50, 30, 10, then 0
  // Fade-in runs the angle upwards, 0, 10, ..., 90. The black step at 0 and the full picture at 90
  // both count, which makes ten.
  EXPECT_EQ(StepsUntilDone(false, 10), 10);
  EXPECT_EQ(StepsUntilDone(false, 10), 10);  // a second fade-in starts at 0 again
  // A skipped fade-out is done at once and shows black; the next starts at 90,
  // which draws nothing yet.
  DrawScene();
  EXPECT_TRUE(DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 10, g_Palette, true));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 4, 4), 0u);
  DrawScene();
  EXPECT_FALSE(DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 10, g_Palette, false));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 4, 4), FixtureColor(100));
  // The darkening of each step: black with alpha 255 - trunc(255 sin(80)).
  DrawScene();
  DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 10, g_Palette, false);
  // sin(80) is 0.9848, so 255 times it truncates to 251 and the alpha is 4.
  const int a = 255 - static_cast<int>(255 * std::sin(80 * 3.14159265358979323846 / 180));
  const uint32_t c = FixtureColor(100);
  // Adding 127 before the division rounds to the nearest value. A channel of 200 gives (200 * 251
  // + 127) / 255 = 197.
  auto mix = [&](uint32_t v) { return (v * (255 - a) + 127) / 255; };
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 4, 4), mix(c >> 16) << 16 | mix((c >> 8) & 0xFF) << 8 | mix(c & 0xFF));
}

TEST(Fades, TwoDimensionalStepsBlendEverySnapshotPixelTowardsTheColour) {
  // Snapshot pixels of every 16-bit value (random ones at 32 bits) under a
  // back buffer of other values, whose byte 3 the 32-bit step keeps.
  const uint32_t f = 181, colour[3] = {0x20, 0x80, 0xF0};
  for (DrawMode mode : {DrawMode::DD16, DrawMode::DD32}) {
    DrawFixture fx(mode);
    ASSERT_TRUE(fx.ok());
    std::mt19937 rng(5);
    const size_t n = 640 * 480;
    std::vector<uint32_t> snap(n), under(n);
    for (size_t i = 0; i < n; ++i) {
      // 640 * 480 is 307200, so the counter runs through the 65536 values more than four times and
      // covers each of them.
      snap[i] = fx.bpp() == 16 ? i % 65536 : rng();
      under[i] = fx.bpp() == 16 ? rng() & 0xFFFF : rng();
    }
    // ASSERT_TRUE needs a function returning void, and its failure leaves only this lambda. Pixels
    // go in as one unbroken run, which relies on rows of exactly 640 pixels without padding.
    auto fill = [&](SD* sd, const std::vector<uint32_t>& v) {
      SDLockGuard lock;
      ASSERT_TRUE(lock.Lock(sd));
      for (size_t i = 0; i < n; ++i) {
        if (fx.bpp() == 16) {
          reinterpret_cast<uint16_t*>(lock.m_pBits)[i] = static_cast<uint16_t>(v[i]);
        } else {
          reinterpret_cast<uint32_t*>(lock.m_pBits)[i] = v[i];
        }
      }
    };
    fill(&g_DDWorkSD, snap);
    fill(&g_BackBuffer, under);
    DDFade_UnPal(&g_BackBuffer, static_cast<int>(f), static_cast<BYTE>(colour[0]), static_cast<BYTE>(colour[1]),
                 static_cast<BYTE>(colour[2]), &g_DDWorkSD);
    const ChannelLayout& L = g_PixelLayout;
    const int shifts[3] = {L.nShiftR, L.nShiftG, L.nShiftB};
    const uint32_t maxes[3] = {static_cast<uint32_t>(L.nMaxR), static_cast<uint32_t>(L.nMaxG),
                               static_cast<uint32_t>(L.nMaxB)};
    for (size_t i = 0; i < n; ++i) {
      uint32_t want = 0;
      if (fx.bpp() == 16) {
        for (int c = 0; c < 3; ++c) {
          // The 16-bit step widens a channel to 8 bits before mixing and narrows it afterwards;
          // mixing the 5 or 6 bits directly would round differently.
          const uint32_t wide = ExpandChannel((snap[i] >> shifts[c]) & maxes[c], maxes[c]);
          want |= ReduceChannel((wide * f + colour[c] * (256 - f)) >> 8, maxes[c]) << shifts[c];
        }
      } else {
        want = under[i] & 0xFF000000u;
        // Channel c sits at bit 16, 8 or 0. A snapshot red of 100 gives (100 * 181 + 0x20 * 75) >>
        // 8 = 80.
        for (int c = 0; c < 3; ++c)
          want |= (((snap[i] >> (16 - 8 * c)) & 0xFF) * f + colour[c] * (256 - f)) >> 8 << (16 - 8 * c);
      }
      ASSERT_EQ(ReadRaw(&g_BackBuffer, static_cast<int>(i % 640), static_cast<int>(i / 640)), want)
          << DrawModeName(mode) << " snapshot " << std::hex << snap[i];
    }
  }
}

TEST(Fades, EightBitFadesChangeTheDisplayPaletteFromTheWorkingCopy) {
  DrawFixture fx(DrawMode::DD8);
  ASSERT_TRUE(fx.ok());
  DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 10, g_Palette, false);  // 90: unchanged
  DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 10, g_Palette, false);  // 80
  // 256 * 0.9848 truncates to 252, so an entry with red 200 would become (200 * 252) >> 8 = 196.
  const int f = static_cast<int>(256 * std::sin(80 * 3.14159265358979323846 / 180));
  EXPECT_EQ(g_PaletteWork[50].peRed, (g_Palette[50].peRed * f) >> 8);
  EXPECT_EQ(g_PaletteWork[50].peFlags, PC_RESERVED);
  PALETTEENTRY shown[256];
  g_lpDDPalette->GetEntries(0, 0, 256, shown);
  EXPECT_EQ(std::memcmp(shown, g_PaletteWork, sizeof(shown)), 0);
  EXPECT_EQ(g_Palette[50].peRed, FixtureColor(50) >> 16);  // the master stays
}

TEST(PaletteRotation, MovesTheBandAndTakesTheShiftModuloItsSize) {
  DrawFixture fx(DrawMode::DD32);
  ASSERT_TRUE(fx.ok());
  PALETTEENTRY src[256], dst[256];
  for (int i = 0; i < 256; ++i) src[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, 0};
  // Direction 0 moves entries up and wraps the last one to the start: 192 goes to 193 and 199 to
  // 192. Direction 1 moves them down. The band has 8 entries, so a shift of 9 acts as 1, 8 as
  // none, and -1 in direction 0 as 1 in direction 1.
  struct Case {
    int shift, direction, at, from;
  } cases[] = {
      {1, 0, 192, 199}, {1, 0, 193, 192},  {1, 1, 199, 192}, {1, 1, 192, 193},
      {9, 0, 192, 199}, {-1, 0, 192, 193}, {8, 0, 195, 195}, {0, 1, 197, 197},
  };
  for (const Case& c : cases) {
    DDRotatePalette(dst, 192, 199, c.shift, c.direction, src);
    EXPECT_EQ(dst[c.at].peRed, c.from) << c.shift << "/" << c.direction << " at " << c.at;
    // The band's bounds are inclusive. dst starts uninitialised, so entries 191 and 200 are right
    // only if the call also copies what lies outside the band.
    EXPECT_EQ(dst[191].peRed, 191);
    EXPECT_EQ(dst[200].peRed, 200);
  }
}

TEST(PaletteBlend, MixesTowardsTheColourByTheFactor) {
  PALETTEENTRY src[256] = {}, dst[256] = {};
  src[3] = PALETTEENTRY{200, 100, 0, 0};
  // Factor 64 of 256 keeps a quarter of the source: red 200 gives 50 and green 100 gives 25, while
  // blue takes (255 * 192) >> 8 = 191 from the colour.
  DDBlendPalette(dst, 3, 3, 64, 0, 0, 255, src);
  EXPECT_EQ(dst[3].peRed, (200 * 64) >> 8);
  EXPECT_EQ(dst[3].peGreen, (100 * 64) >> 8);
  EXPECT_EQ(dst[3].peBlue, (255 * 192) >> 8);
  EXPECT_EQ(dst[3].peFlags, PC_RESERVED);
  DDBlendPalette(dst, 3, 3, 256, 0, 0, 0, src);
  EXPECT_EQ(dst[3].peRed, 200);
}

TEST(IndexShift, APaletteWhoseKeyLiesInTheShiftedRangeKeepsItsTransparentPixels) {
  DrawFixture fx(DrawMode::DD32);
  ASSERT_TRUE(fx.ok());
  // Entry 50 is the key colour and the palette file's top-left pixel.
  std::vector<uint32_t> pal = FixturePalette();
  pal[0] = 0x010203;
  // The key colour moves from entry 0 to entry 50, which lies inside the shifted range of 7 to
  // 181.
  pal[50] = 0xFF00FF;
  fx.WriteBmp("bmp/Palette.bmp", MakeIndexedBmp(16, 24, pal, [](int x, int y) {
                return y < 8 ? 50u : static_cast<uint32_t>(16 * (y - 8) + x);
              }));
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, "bmp\\Palette.bmp", 0));
  ASSERT_TRUE(DDSetTransmit("bmp\\Palette.bmp"));
  fx.WriteBmp("bmp/MapChara.bmp", MakeIndexedBmp(4, 1, pal, [](int x, int) { return x ? 50u : 60u; }));
  const int rows[] = {14};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  DDShiftPaletteIndex(&g_SD[14]);
  EXPECT_EQ(ReadRgbAt(&g_SD[14], 0, 0), FixtureColor(63));
  // A plain shift would turn 50 into 53 and make the pixel visible, so it must still hold the key.
  // The mask leaves byte 3 out of the comparison.
  EXPECT_EQ(ReadRaw(&g_SD[14], 1, 0) & 0xFFFFFF, g_dwColorKey & 0xFFFFFF);
}

TEST(BannerEffects, StripesAndWaveMoveTheirStrips) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  // A 64 x 100 banner whose row y is palette colour 1 + y.
  fx.WriteBmp("bmp/Word.bmp", MakeIndexedBmp(64, 100, FixturePalette(), [](int, int y) { return 1u + y; }));
  const int rows[] = {20};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  DDFillSurface(&g_BackBuffer, 200);
  // 100 rows hold 12 whole strips of 8. Even strips go 5 pixels right and odd ones 5 left: row 8
  // is in strip 1 and starts at x = 95.
  DDBltStripes(&g_BackBuffer, 100, 10, 64, 100, 8, 5, &g_SD[20], 0, 0, 1, false);
  for (int y = 0; y < 100; ++y) {
    const int strip = y / 8;
    if (y >= 96) {  // 12 strips: the rest is not drawn
      EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 120, 10 + y), FixtureColor(200)) << y;
      continue;
    }
    const int shift = strip % 2 ? -5 : 5;
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100 + shift, 10 + y), FixtureColor(1 + y)) << y;
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100 + shift - 1, 10 + y), FixtureColor(200)) << y;
  }
  DDFillSurface(&g_BackBuffer, 200);
  DDBltWave(&g_BackBuffer, 100, 10, 64, 100, 5, 0, 0, 0, &g_SD[20], 0, 0, 1, false);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 110, 20), FixtureColor(200));  // strip 0: nothing
  const double amplitude = 12.5;
  DDBltWave(&g_BackBuffer, 100, 10, 64, 100, 5, amplitude, 30, 1, &g_SD[20], 0, 0, 1, false);
  for (int k = 1; k <= 100; k += 9) {
    const double theta = (30 + k * 1 * 360.0 / 100) * 5;
    // The cast truncates towards zero. For k = 1 theta is 33.6 * 5 = 168 and 2.6 becomes 2; for k
    // = 10 it is 330 and -6.25 becomes -6, where rounding down would give -7.
    const int d = static_cast<int>(amplitude * std::sin(theta * 3.14159265358979323846 / 180));
    const int y = 10 + k - 1;
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100 + d, y), FixtureColor(k)) << k;
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100 + d - 1, y), FixtureColor(200)) << k;
  }
}
