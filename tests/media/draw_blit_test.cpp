// Fills, blits, batches and the bitmap text, on every back end. Where the two
// back ends must look alike, the same drawing is done in each mode and the
// pictures compared: exactly at 8 and 32 bits, within one level at 16.
#include <gtest/gtest.h>

#include <functional>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/report_log.h"

namespace {

// Gtest appends this text to each instance name, so a failure reads as test name, slash, mode
// name. The names have to be unique and may hold only letters, digits and underscores.
std::string ParamName(const ::testing::TestParamInfo<DrawMode>& p) { return DrawModeName(p.param); }

// A keyed 32 x 32 picture: palette colour 1 + (x + y) % 50, with the
// transparent colour on the diagonal x == y.
TestBmp KeyedPicture(int w = 32, int h = 32) {
  // Index 0 is kept for the diagonal: the other pixels get 1 to 50, so they cannot turn
  // transparent by accident. Pixel (3, 2) gets 1 + 5 = 6. In a picture wider than it is high, the
  // columns beyond the height have no transparent pixel.
  return MakeIndexedBmp(w, h, FixturePalette(),
                        [](int x, int y) { return x == y ? 0u : static_cast<uint32_t>(1 + (x + y) % 50); });
}

// A picture that outlives its fixture. The tolerance travels with the pixels because the mode they
// were drawn in is already closed when two pictures are compared.
struct Picture {
  std::vector<uint32_t> rgb;
  int tolerance = 0;
};

// Draws the same thing in a mode and reads back a region of the back buffer.
Picture Render(DrawMode m, const std::function<void(DrawFixture&)>& draw, int x, int y, int w, int h) {
  // The layer is open only during this call. The pixels are copied out in the return statement,
  // before the fixture is destroyed, so two modes are not open together.
  DrawFixture fx(m);
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void. The
  // drawing therefore goes on after a failed opening.
  EXPECT_TRUE(fx.ok()) << DrawModeName(m);
  draw(fx);
  return Picture{ReadRgb(&g_BackBuffer, x, y, w, h), fx.tolerance()};
}

// Compares pixel by pixel. The ASSERT on the sizes keeps the index into b within range; it leaves
// only this function, so the caller goes on to its next comparison.
void ExpectAlike(const Picture& a, const Picture& b, const std::string& what) {
  ASSERT_EQ(a.rgb.size(), b.rgb.size()) << what;
  // The coarser picture sets the allowance: a 16-bit picture held against a 32-bit one gets the
  // 16-bit slack, while two exact modes still have to match exactly.
  const int tol = std::max(a.tolerance, b.tolerance);
  int wrong = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    if (!NearRgb(a.rgb[i], b.rgb[i], tol)) {
      // Only the first three wrong pixels are printed, but the count runs on, so a wholly wrong
      // picture gives a short report with its true total.
      if (++wrong < 4) ADD_FAILURE() << what << " pixel " << i << ": " << std::hex << a.rgb[i] << " vs " << b.rgb[i];
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

// The drawing in every mode, compared with the 3-D 32-bit picture.
void ExpectAllModesAlike(const std::function<void(DrawFixture&)>& draw, int x, int y, int w, int h, const char* what) {
  // The reference is drawn once. For each mode the drawing runs again in a new fixture, so it must
  // write its own files, create its own surfaces and fill its own background.
  const Picture reference = Render(DrawMode::D3D32, draw, x, y, w, h);
  for (DrawMode m : AllDrawModes()) {
    if (m == DrawMode::D3D32) continue;
    ExpectAlike(reference, Render(m, draw, x, y, w, h), std::string(what) + " in " + DrawModeName(m));
  }
}

}  // namespace

TEST(DrawClip, RectanglesAreAdjustedToBothSurfaces) {
  DrawFixture fx(DrawMode::DD32);
  ASSERT_TRUE(fx.ok());
  SD src;
  // Much smaller than the 640 x 480 target, so a case can run off the source while it is still
  // well inside the destination.
  ASSERT_TRUE(DDCreateSurface(&src, 100, 50, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  // The first eight numbers go in as destination x, y, w, h and source x, y, w, h; the last eight
  // are expected back. A cut on one side shortens the other in the same scale: for "2x, left of
  // the target", 20 of 80 destination columns are lost, so the source loses 10 of 40 and starts at
  // 10. In "left and right" the 100-pixel source is the tighter limit: 10 columns go on the left,
  // which leaves 90.
  struct Case {
    const char* what;
    int dx, dy, dw, dh, sx, sy, sw, sh;
    bool ok;
    int rdx, rdy, rdw, rdh, rsx, rsy, rsw, rsh;
  } cases[] = {
      {"inside", 10, 10, 20, 20, 5, 5, 20, 20, true, 10, 10, 20, 20, 5, 5, 20, 20},
      {"dx -10", -10, 0, 40, 20, 0, 0, 40, 20, true, 0, 0, 30, 20, 10, 0, 30, 20},
      {"past the right", 630, 470, 40, 20, 0, 0, 40, 20, true, 630, 470, 10, 10, 0, 0, 10, 10},
      {"left and right", -10, 0, 700, 10, 0, 0, 700, 10, true, 0, 0, 90, 10, 10, 0, 90, 10},
      {"source beyond its surface", 0, 0, 40, 10, 80, 0, 40, 10, true, 0, 0, 20, 10, 80, 0, 20, 10},
      {"source starts outside", 0, 0, 20, 10, -5, 0, 20, 10, true, 0, 0, 15, 10, 0, 0, 15, 10},
      {"2x", 0, 0, 80, 40, 0, 0, 40, 20, true, 0, 0, 80, 40, 0, 0, 40, 20},
      {"2x, source clipped", 0, 0, 80, 40, 80, 0, 40, 20, true, 0, 0, 40, 40, 80, 0, 20, 20},
      {"2x, left of the target", -20, 0, 80, 40, 0, 0, 40, 20, true, 0, 0, 60, 40, 10, 0, 30, 20},
      {"2x, past the right", 600, 0, 80, 40, 0, 0, 40, 20, true, 600, 0, 40, 40, 0, 0, 20, 20},
      {"empty destination", 0, 0, 0, 10, 0, 0, 0, 10, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"fully left", -50, 0, 40, 10, 0, 0, 40, 10, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"2x fully right", 650, 0, 80, 40, 0, 0, 40, 20, false, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int dx = c.dx, dy = c.dy, dw = c.dw, dh = c.dh, sx = c.sx, sy = c.sy, sw = c.sw, sh = c.sh;
    const bool ok = DDClipRect(&g_BackBuffer, &dx, &dy, &dw, &dh, &src, &sx, &sy, &sw, &sh);
    EXPECT_EQ(ok, c.ok) << c.what;
    // Rectangles are compared only when both sides call the blit visible. The zeros in the
    // rejected cases are therefore never checked, and what DDClipRect leaves in its arguments then
    // is not laid down here.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(std::vector<int>({dx, dy, dw, dh, sx, sy, sw, sh}),
              std::vector<int>({c.rdx, c.rdy, c.rdw, c.rdh, c.rsx, c.rsy, c.rsw, c.rsh}))
        << c.what;
  }
  DDReleaseSD(&src);
}

TEST(DrawFill, PaletteNumbersAndTheirExceptions) {
  for (DrawMode m : AllDrawModes()) {
    DrawFixture fx(m);
    ASSERT_TRUE(fx.ok());
    // Gives the square a known colour, so that the next fill shows whether it wrote anything.
    DDFillRect(&g_BackBuffer, 0, 0, 16, 16, 9);
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 4, 4), FixtureColor(9), fx.tolerance())) << DrawModeName(m);
    DDFillRect(&g_BackBuffer, 0, 0, 16, 16, 0);
    if (fx.d3d()) {
      // Palette 0 is transparent: nothing changes on the back buffer.
      EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 4, 4), FixtureColor(9), fx.tolerance()));
    } else {
      // In 2-D, palette 0 is a colour like the others and overwrites the 9.
      EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 4, 4), FixtureColor(0), fx.tolerance())) << DrawModeName(m);
    }
    // Above 255: the value 0.
    DDFillRect(&g_BackBuffer, 0, 0, 16, 16, 9);
    const uint32_t nine = ReadRaw(&g_BackBuffer, 4, 4);
    DDFillRect(&g_BackBuffer, 0, 0, 16, 16, 256);
    // A raw comparison, because 2-D stores the pixel value 0 itself and not the converted palette
    // colour 0. In 3-D that value is transparent, so the pixel keeps the value it had after the
    // fill with 9.
    EXPECT_EQ(ReadRaw(&g_BackBuffer, 4, 4), fx.d3d() ? nine : 0u) << DrawModeName(m);
  }
}

TEST(DrawFill, AKeyedRenderTargetFilledWithZeroBecomesTransparent) {
  for (DrawMode m : {DrawMode::D3D32, DrawMode::D3D16}) {
    DrawFixture fx(m);
    ASSERT_TRUE(fx.ok());
    SD keyed;
    ASSERT_TRUE(DDCreateSurface(&keyed, 32, 32, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    // New render targets start as the opaque key colour.
    EXPECT_EQ(ReadRgbAt(&keyed, 3, 3), 0xFF00FFu);
    DDFillRect(&keyed, 0, 0, 32, 32, 12);
    // Unlike the fill of the back buffer in the test above, this one must really write: it cuts an
    // 8 x 8 hole at (8, 8) into colour 12, and a raw 0 there means that alpha is 0 as well.
    DDFillRect(&keyed, 8, 8, 8, 8, 0);
    EXPECT_EQ(ReadRaw(&keyed, 10, 10), 0u);
    DDFillRect(&g_BackBuffer, 0, 0, 64, 64, 20);
    // A keyed copy to the same coordinates: (10, 10) falls in the hole and shows the 20 beneath,
    // while (2, 2) lies outside it and brings the 12 along.
    DDBltFast(&g_BackBuffer, 0, 0, 32, 32, &keyed, 0, 0, 1);
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 10, 10), FixtureColor(20), fx.tolerance()));
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 2, 2), FixtureColor(12), fx.tolerance()));
    DDReleaseSD(&keyed);
  }
}

TEST(DrawFill, WindowBoxesAtTheScreenEdgesLookAlike) {
  ExpectAllModesAlike(
      [](DrawFixture& fx) {
        fx.WriteBmp("bmp/Window.bmp", MakeIndexedBmp(640, 480, FixturePalette(), [](int x, int y) {
                      // Blocks of 16 pixels in colours 100 to 119, so a box that takes its
                      // background from the wrong place in the picture differs from the reference.
                      return static_cast<uint32_t>(100 + (x / 16 + y / 16) % 20);
                    }));
        const int rows[] = {2};
        // The picture file is written first, so that it exists when its table row is created. A
        // failed ASSERT leaves only this lambda; the region is still read back and compared.
        ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
        DDFillSurface(&g_BackBuffer, 16);
        DDDrawWindow(&g_BackBuffer, 0, 0, 100, 40, &g_SD[2], 1, 189);      // at the top-left corner
        DDDrawWindow(&g_BackBuffer, 0, 200, 640, 40, &g_SD[2], 1, 189);    // the full width
        DDDrawWindow(&g_BackBuffer, 300, 100, 120, 60, &g_SD[2], 2, 150);  // inside
        DDDrawFrame(&g_BackBuffer, 600, 440, 80, 80, 3, 30);               // past the corner
      },
      0, 0, 640, 480, "window boxes");
  // The box at (0, 0) keeps its own first column and row: the frame is outside.
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  DDFillSurface(&g_BackBuffer, 16);
  // The frame is one pixel thick and starts at -1, so its right column is -1 + 102 - 1 = 100 and
  // its bottom row -1 + 42 - 1 = 40. It runs just outside a 100 x 40 box at (0, 0), which is why
  // column 0 and column 101 both keep the background.
  DDDrawFrame(&g_BackBuffer, -1, -1, 102, 42, 1, 189);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 0, 0), FixtureColor(16));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100, 0), FixtureColor(189));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 101, 0), FixtureColor(16));
}

// Carries only the mode. Every TEST_P of this suite runs once for each mode given to
// INSTANTIATE_TEST_SUITE_P further down.
class BlitModes : public ::testing::TestWithParam<DrawMode> {};

TEST_P(BlitModes, KeyedAndPlainCopiesOfAKeyedPicture) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  fx.WriteBmp("bmp/Symbol.bmp", KeyedPicture());
  const int rows[] = {5};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  // 77 lies outside the picture's colours 1 to 50, so background that shows through cannot pass
  // for a copied pixel.
  DDFillSurface(&g_BackBuffer, 77);
  ASSERT_TRUE(DDBltFast(&g_BackBuffer, 10, 10, 32, 32, &g_SD[5], 0, 0, 1));
  ASSERT_TRUE(DDBltFast(&g_BackBuffer, 100, 10, 32, 32, &g_SD[5], 0, 0, 0));
  for (int i = 0; i < 32; i += 5) {
    // Keyed: the destination shows through on the diagonal.
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 10 + i, 10 + i), FixtureColor(77), fx.tolerance())) << i;
    // Plain: the key colour itself, on both back ends.
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 100 + i, 10 + i), 0xFF00FF, fx.tolerance())) << i;
    // A column beside the diagonal, wrapped to stay inside the picture. It never equals i: for i =
    // 30 it is 1, with colour 1 + 31 = 32.
    const int j = (i + 3) % 32;
    EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 10 + j, 10 + i), FixtureColor(1 + (i + j) % 50), fx.tolerance()));
  }
}

TEST_P(BlitModes, ANegativeSourceWidthMirrorsOnlyInThreeD) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  fx.WriteBmp("bmp/Symbol.bmp", KeyedPicture(48, 8));
  const int rows[] = {5};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  DDFillSurface(&g_BackBuffer, 60);
  // The source starts at its right edge, 48, and runs 48 columns to the left. The 3-D back end
  // draws that mirrored; the 2-D one returns false and leaves the target alone.
  const bool drawn = DDBlt(&g_BackBuffer, 0, 0, 48, 8, &g_SD[5], 48, 0, -48, 8, 1);
  EXPECT_EQ(drawn, fx.d3d());
  // Mirrored, target column 3 shows source column 47 - 3 = 44. With row 2 that is colour 1 + 46 =
  // 47. The background 60 is not a colour of the picture, so the two outcomes cannot be confused.
  const uint32_t expect = fx.d3d() ? FixtureColor(1 + (47 - 3 + 2) % 50) : FixtureColor(60);
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 3, 2), expect, fx.tolerance()));
}

TEST_P(BlitModes, BitmapTextFindsItsCellsWrapsAndStartsNewLines) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  // A font sheet of 16 x 16 cells of 8 x 16 whose cell (c, r) is palette 1 + c + 16 r (mod 250).
  fx.WriteBmp("bmp/Debug.bmp", MakeIndexedBmp(128, 256, FixturePalette(), [](int x, int y) {
                // The 256 cells number 0 to 255. The remainder keeps the index between 1 and 250,
                // so that no cell is the transparent colour 0 and the index stays within the
                // palette.
                return static_cast<uint32_t>(1 + (x / 8 + 16 * (y / 16)) % 250);
              }));
  const int rows[] = {1};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  auto cellColour = [](int c, int r) { return FixtureColor(1 + (c + 16 * r) % 250); };
  DDFillSurface(&g_BackBuffer, 16);
  // For 'A' and 'B' the high half of the byte is the sheet row and the low half the column. The
  // two bytes above 0x7F keep their column but are looked up in other rows: 0xB1 in row 1 and not
  // 11, 0xC0 in row 8 and not 12.
  DDDrawBitmapText(&g_BackBuffer, 8, 0, 8, 16, &g_SD[1], "A\nB\xB1\xC0");
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 10, 4), cellColour(1, 4), fx.tolerance()));   // 'A' 0x41
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 10, 20), cellColour(2, 4), fx.tolerance()));  // 'B' below, at x
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 18, 20), cellColour(1, 1), fx.tolerance()));  // 0xB1: row 1
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 26, 20), cellColour(0, 8), fx.tolerance()));  // 0xC0: row 8
  // 81 cells of 8 reach 640: the 81st starts the next line at x.
  DDPrintf(&g_BackBuffer, 0, 100, 8, 16, &g_SD[1], "%s", std::string(81, 'C').c_str());
  // Column 636 is in the 80th cell, 632 to 639, which still belongs to the first line. The 81st
  // cell covers 0 to 7 one line lower, and the background at column 10 shows that nothing follows
  // it.
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 636, 104), cellColour(3, 4), fx.tolerance()));
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 2, 120), cellColour(3, 4), fx.tolerance()));
  EXPECT_TRUE(NearRgb(ReadRgbAt(&g_BackBuffer, 10, 120), FixtureColor(16), fx.tolerance()));
}

INSTANTIATE_TEST_SUITE_P(Modes, BlitModes, ::testing::ValuesIn(AllDrawModes()), ParamName);

TEST(DrawBlit, StretchesAndMirroredUnitsLookAlikeOnBothBackEnds) {
  ExpectAllModesAlike(
      [](DrawFixture& fx) {
        fx.WriteBmp("bmp/Character.bmp", MakeIndexedBmp(96, 48, FixturePalette(), [](int x, int y) {
                      // Transparent stripes over colours 1 to 90. The colour rises faster along x
                      // than along y, so a sheet that is not mirrored, or is turned the wrong way,
                      // shows up in the comparison.
                      return (x + y) % 7 == 0 ? 0u : static_cast<uint32_t>(1 + (x * 3 + y) % 90);
                    }));
        const int rows[] = {7, 8, 18};
        ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 3));
        DDFillSurface(&g_BackBuffer, 33);
        // The battle's doubled units: the mirrored sheet through its link, 48 -> 96, keyed.
        DDBlt(&g_BackBuffer, 10, 10, 96, 96, &g_SD[8], 48, 0, 48, 48, 1);
        DDBlt(&g_BackBuffer, 120, 10, 96, 96, &g_SD[7], 0, 0, 48, 48, 1);
        // The system-memory surface of the popups, 64 x 48 -> 128 x 96.
        DDFillSurface(&g_SD[18], 44);
        // The copy fills 48 of the 64 columns, so the last 16 stay plain 44. The stretched blit
        // that follows thus carries both the keyed picture and the fill around it.
        DDBltFast(&g_SD[18], 0, 0, 48, 48, &g_SD[7], 0, 0, 1);
        DDBlt(&g_BackBuffer, 230, 10, 128, 96, &g_SD[18], 0, 0, 64, 48, 1);
      },
      0, 0, 400, 120, "stretched units");
}

TEST(DrawBlit, BatchedBlitsDrawTheSamePictureAsSingleOnes) {
  auto scene = [](bool batched) {
    // The flag is captured by value: the returned lambda runs inside Render, after scene has
    // returned and its parameter is gone.
    return [batched](DrawFixture& fx) {
      fx.WriteBmp("bmp/MapChip.bmp", MakeIndexedBmp(64, 64, FixturePalette(), [](int x, int y) {
                    return static_cast<uint32_t>(1 + (x / 8 * 7 + y / 8) % 100);
                  }));
      fx.WriteBmp("bmp/MapChara.bmp", KeyedPicture(64, 32));
      const int rows[] = {12, 13};
      ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 2));
      DDFillSurface(&g_BackBuffer, 2);
      if (batched) DDBeginSpriteBatch(1);
      for (int i = 0; i < 40; ++i) {
        // Ten columns by four rows of 32 pixels cover exactly the 320 x 128 region that is
        // compared. The source steps through the four quarters of the sheet: i = 3 takes (32, 32).
        DDBltFast(&g_BackBuffer, (i % 10) * 32, (i / 10) * 32, 32, 32, &g_SD[12], (i % 2) * 32, (i / 2 % 2) * 32, 0);
      }
      // The pictures are 32 wide but only 20 apart, so neighbours overlap and a batch that changed
      // the drawing order would be noticed. Every third one is a plain copy, which mixes keyed and
      // plain blits in one batch.
      for (int i = 0; i < 12; ++i)
        DDBltFast(&g_BackBuffer, i * 20, 10 + i * 7, 32, 32, &g_SD[13], (i % 2) * 32, 0, i % 3 ? 1 : 0);
      if (batched) DDEndSpriteBatch();
    };
  };
  for (DrawMode m : {DrawMode::D3D32, DrawMode::D3D16}) {
    ExpectAlike(Render(m, scene(false), 0, 0, 320, 128), Render(m, scene(true), 0, 0, 320, 128),
                "batched in " + DrawModeName(m));
  }
}

TEST(DrawBlit, ACpuBlitInsideABatchIsDrawnBeforeTheQueuedQuadsAndNestingLosesNothing) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  fx.WriteBmp("bmp/Symbol.bmp", MakeIndexedBmp(8, 8, FixturePalette(), [](int, int) { return 5u; }));
  const int rows[] = {5, 18};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 2));
  // Row 18 is the surface in system memory. Its 6 differs from the quads' 5 and the background's
  // 1, so each pixel tells which blit reached it last.
  DDFillSurface(&g_SD[18], 6);
  DDFillSurface(&g_BackBuffer, 1);
  DDBeginSpriteBatch(0);
  DDBltFast(&g_BackBuffer, 0, 0, 8, 8, &g_SD[5], 0, 0, 0);   // queued
  DDBltFast(&g_BackBuffer, 4, 0, 8, 8, &g_SD[18], 0, 0, 0);  // system memory: drawn at once
  DDBeginSpriteBatch(1);                                     // a nested pair joins the batch
  DDBltFast(&g_BackBuffer, 20, 0, 8, 8, &g_SD[5], 0, 0, 0);
  // Closes only the inner pair. Nothing is drawn yet, because the outer batch is still open.
  DDEndSpriteBatch();
  EXPECT_EQ(g_SpriteBatch.bOpen, 1);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 22, 2), FixtureColor(1));  // not yet drawn
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 10, 2), FixtureColor(6));
  DDEndSpriteBatch();
  EXPECT_EQ(g_SpriteBatch.bOpen, 0);
  // The quad covers columns 0 to 7 and the CPU blit 4 to 11. Column 6 is in both and shows the
  // quad, though it was issued first; column 10 belongs to the CPU blit alone.
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 6, 2), FixtureColor(5));  // the queued quad over the CPU blit
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 10, 2), FixtureColor(6));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 22, 2), FixtureColor(5));
}

TEST(DrawBlit, AFailedBufferDropsOneRecordAndTheRestAreDrawn) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  OpenTestReportLog();
  fx.WriteBmp("bmp/Symbol.bmp", MakeIndexedBmp(8, 8, FixturePalette(), [](int, int) { return 5u; }));
  const int rows[] = {5};
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 1));
  DDFillSurface(&g_BackBuffer, 1);
  DDBeginSpriteBatch(0);
  for (int i = 0; i < 3; ++i) DDBltFast(&g_BackBuffer, i * 10, 0, 8, 8, &g_SD[5], 0, 0, 0);
  // Set after the three blits are queued, so the one failure falls on the first buffer created
  // when the batch ends. That record is lost and the background stays at (2, 2); the other two get
  // buffers of their own.
  D3DSetFault(D3DFault::VertexBuffer, 1);
  DDEndSpriteBatch();
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 2, 2), FixtureColor(1));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 12, 2), FixtureColor(5));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 22, 2), FixtureColor(5));
  // One failure, one line: the records that were drawn add nothing to the log.
  EXPECT_EQ(ReportLogLines(), (std::vector<std::string>{"CreateVertexBuffer Err"}));
}
