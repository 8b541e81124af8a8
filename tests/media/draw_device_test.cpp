// Opening and closing the drawing layer, the texture size rules, the present
// and the frame timing.
#include <gtest/gtest.h>

#include <cmath>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/core/clock.h"
#include "platform/core/host.h"
#include "platform/gfx/presenter.h"
#include "platform/window/msgbox.h"
#include "shell/log.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/report_log.h"

namespace {

// Carries the mode for the tests that must hold in every one of them; the list of modes is given
// further down.
class DrawModeTest : public ::testing::TestWithParam<DrawMode> {};

std::string ParamName(const ::testing::TestParamInfo<DrawMode>& p) { return DrawModeName(p.param); }

// Compares the shifts first, then the largest channel values. Alpha is left out and has to be
// checked separately where it matters.
bool SameLayout(const ChannelLayout& a, int sr, int sg, int sb, int mr, int mg, int mb) {
  return a.nShiftR == sr && a.nShiftG == sg && a.nShiftB == sb && a.nMaxR == mr && a.nMaxG == mg && a.nMaxB == mb;
}

}  // namespace

TEST_P(DrawModeTest, OpensWithTheFormatsAndStandardSurfacesOfItsMode) {
  DrawFixture fx(GetParam());
  ASSERT_TRUE(fx.ok());
  const DrawModeInfo& m = InfoOf(GetParam());
  EXPECT_EQ(g_BackBuffer.nWidth, 640);
  EXPECT_EQ(g_BackBuffer.nHeight, 480);
  EXPECT_TRUE(DDHasSurface(&g_BackBuffer));
  if (m.d3d) {
    ASSERT_NE(lpDTCon, nullptr);
    EXPECT_EQ(DDInfo, nullptr);
    // At 16 bits the back buffer differs between a window and full screen. The texture format
    // below does not: it is A1R5G5B5 in both, which has the alpha bit that transparency needs.
    const PixelFormat expected = m.bpp == 32    ? PixelFormat::X8R8G8B8
                                 : m.windowMode ? PixelFormat::A1R5G5B5
                                                : PixelFormat::R5G6B5;
    EXPECT_EQ(lpDTCon->fmtBackBuffer, expected);
    EXPECT_EQ(lpDTCon->fmtCreated, expected);
    EXPECT_EQ(lpDTCon->fmtTexture, m.bpp == 32 ? PixelFormat::A8R8G8B8 : PixelFormat::A1R5G5B5);
    // The back buffer is 0, then the two render targets.
    EXPECT_EQ(g_BackBuffer.lpDT->nSerial, 0);
    EXPECT_EQ(g_VirBackBuffer.lpDT->nSerial, 1);
    EXPECT_EQ(g_WorkSD.lpDT->nSerial, 2);
    EXPECT_EQ(lpDTCon->lpRestTarget, &g_VirBackBuffer);
    EXPECT_STREQ(g_VirBackBuffer.szSurfaceType, "VirBackBuffer");
    EXPECT_STREQ(g_WorkSD.szSurfaceType, "WorkSD");
    // Only the two render targets are in the list; the back buffer is not counted.
    EXPECT_EQ(DDSurfaceList.size(), 2u);
    if (m.bpp == 32) {
      EXPECT_TRUE(SameLayout(g_PixelLayout, 16, 8, 0, 255, 255, 255));
    } else {
      // g_PixelLayout follows the texture format, not the back buffer. In full screen the two
      // differ: green goes up to 31 in a texture but to 63 in the 5-6-5 back buffer, so values
      // packed for one do not fit the other.
      EXPECT_TRUE(SameLayout(g_PixelLayout, 10, 5, 0, 31, 31, 31));
      EXPECT_EQ(g_PixelLayout.nShiftA, 15);
      EXPECT_EQ(g_BackBufferLayout.nMaxG, m.windowMode ? 31 : 63);
    }
  } else {
    EXPECT_EQ(lpDTCon, nullptr);
    ASSERT_NE(DDInfo, nullptr);
    EXPECT_TRUE(DDHasSurface(&g_PrimarySD));
    EXPECT_TRUE(DDHasSurface(&g_DDWorkSD));
    EXPECT_EQ(g_DDWorkSD.nMemPlace, 1);
    EXPECT_NE(g_lpDDPalette, nullptr);
    // The clipper belongs to the window modes; in full screen it has to stay null.
    EXPECT_EQ(g_lpDDClipper != nullptr, m.windowMode == 1);
    if (m.bpp == 16) {
      EXPECT_TRUE(SameLayout(g_PixelLayout, 11, 5, 0, 31, 63, 31));
    } else if (m.bpp == 32) {
      EXPECT_TRUE(SameLayout(g_PixelLayout, 16, 8, 0, 255, 255, 255));
    }
  }
  // The transparent colour is the palette file's top-left pixel (magenta).
  if (m.d3d) {
    // The key is held with full alpha, as an opaque 32-bit colour, even when the textures have 16
    // bits.
    EXPECT_EQ(lpDTCon->dwKeyColor, 0xFFFF00FFu);
  } else if (m.bpp == 8) {
    // With a palette the key is an index, not a colour.
    EXPECT_EQ(g_dwColorKey, 0u);
  } else if (m.bpp == 16) {
    // Magenta in 5-6-5: red 31 << 11 is 0xF800, green is 0 and blue adds 0x1F.
    EXPECT_EQ(g_dwColorKey, 0xF81Fu);
  } else {
    // Only the colour bits are compared; the top byte is left open.
    EXPECT_EQ(g_dwColorKey & 0xFFFFFFu, 0xFF00FFu);
  }
}

TEST_P(DrawModeTest, ClosingTwiceIsHarmlessAndLeavesNothingOpen) {
  {
    // The block ends the fixture before the message boxes are read, so a box raised by its own
    // closing would be found as well.
    DrawFixture fx(GetParam());
    ASSERT_TRUE(fx.ok());
    DDUnInit();
    DDUnInit();
    EXPECT_EQ(lpDTCon, nullptr);
    EXPECT_EQ(DDInfo, nullptr);
    EXPECT_EQ(lpDevice, nullptr);
    EXPECT_EQ(g_lpDD, nullptr);
    EXPECT_TRUE(DDSurfaceList.empty());
    EXPECT_TRUE(SameLayout(g_PixelLayout, 0, 0, 0, 0, 0, 0));
  }
  // No leak box from the 2-D object.
  EXPECT_TRUE(MessageBoxTakeRecord().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawModeTest, ::testing::ValuesIn(AllDrawModes()), ParamName);

TEST(DrawInit, AFailedDeviceFallsBackToTwoDWithAFreshLayout) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  DDUnInit();
  // Both device kinds fail: the set-up gives up, the caller closes and tries 2-D.
  D3DSetFault(D3DFault::CreateDevice, 2);
  EXPECT_FALSE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, g_SD, g_SurfaceDef, SURFACE_TABLE_SIZE, 0));
  // A failed DDInit is closed like a successful one, so that the 2-D attempt does not start from
  // what the 3-D one left behind.
  DDUnInit();
  // The next call opens a window, so the desktop is given the same 32 bits that the call asks for.
  PresenterSetDesktopBpp(32);
  ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, g_SD, g_SurfaceDef, SURFACE_TABLE_SIZE, 0));
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_TRUE(SameLayout(g_PixelLayout, 16, 8, 0, 255, 255, 255));
}

TEST(DrawInit, OneFailedDeviceKindStillOpensWithTheOther) {
  TempGameDir dir;
  OpenTestReportLog();
  PlatformSetHeadless(true);
  D3DSetFault(D3DFault::CreateDevice, 1);
  ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, g_SD, g_SurfaceDef, SURFACE_TABLE_SIZE, 0));
  DDUnInit();
  // Read after closing, so the count of two also shows that closing adds no line: one names the
  // device kind that worked, the other the format.
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Device HAL-SOFT");
  EXPECT_EQ(lines[1], "X8R8G8B8");
}

TEST(DrawInit, RefusesDepthsTheBackEndsLack) {
  TempGameDir dir;
  PlatformSetHeadless(true);
  EXPECT_FALSE(DDInit(1, nullptr, 640, 480, 24, 0, 1, 1, 60, 0, g_SD, g_SurfaceDef, SURFACE_TABLE_SIZE, 0));
  DDUnInit();
  EXPECT_FALSE(DDInit(0, nullptr, 640, 480, 24, 0, 0, 1, 60, 0, g_SD, g_SurfaceDef, SURFACE_TABLE_SIZE, 0));
  DDUnInit();
  EXPECT_EQ(DDInfo, nullptr);
}

TEST(DrawInit, TwoDSetUpStepsFailWithTheirNumbers) {
  // Each fault is paired with a window mode in which its step is reached: the display mode and the
  // attached surface need full screen, the clipper steps a window.
  struct Case {
    DDFault fault;
    int windowMode;
  } cases[] = {{DDFault::CreateObject, 0},  {DDFault::CooperativeLevel, 1}, {DDFault::DisplayMode, 0},
               {DDFault::CreatePrimary, 0}, {DDFault::AttachedSurface, 0},  {DDFault::SystemSurface, 1},
               {DDFault::CreatePalette, 1}, {DDFault::CreateClipper, 1},    {DDFault::ClipperHWnd, 1},
               {DDFault::SetClipper, 1}};
  TempGameDir dir;
  PlatformSetHeadless(true);
  PresenterSetDesktopBpp(32);
  for (const Case& c : cases) {
    DDSetFault(c.fault, 1);
    EXPECT_FALSE(DDInit(0, nullptr, 640, 480, 32, 0, c.windowMode, 1, 60, 0, g_SD, g_SurfaceDef, 23, 0))
        << static_cast<int>(c.fault);
    DDUnInit();
    // Clears a fault that was not used up, which would otherwise make the next case fail at the
    // wrong step.
    DDClearFaults();
  }
  // A display mode refused with a refresh rate is tried again without one.
  DDSetFault(DDFault::DisplayModeRefresh, 1);
  // The fault strikes only the attempt with a refresh rate, so the opening still succeeds through
  // the second attempt.
  EXPECT_TRUE(DDInit(0, nullptr, 640, 480, 32, 0, 0, 1, 60, 1, g_SD, g_SurfaceDef, 23, 0));
  DDUnInit();
  PresenterResetForTests();
}

TEST(DrawInit, ErrorNamesAreFalseOnlyForErrors) {
  // The result reads the other way round from the name: false means that the code is an error,
  // true that it is not.
  for (int code : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) EXPECT_FALSE(DDInitErrName(code)) << code;
  for (int code : {0, 8, 9, 13}) EXPECT_TRUE(DDInitErrName(code)) << code;
  // Surface codes are numbered separately: 8 and 9 are errors here but not for DDInitErrName, so
  // the two functions cannot stand in for each other.
  for (int code : {4, 8, 9}) EXPECT_FALSE(DDSurfaceErrName(code)) << code;
  for (int code : {0, 1, -5}) EXPECT_TRUE(DDSurfaceErrName(code)) << code;
}

TEST(DrawInit, TextureSizesFollowTheDeviceCaps) {
  // Powers of two round each side up, and square textures take the longer side. With both flags
  // 100 x 60 becomes 128 x 64 and then 128 x 128; with neither, the size is kept.
  struct Case {
    DWORD caps;
    int w, h, ew, eh;
  } cases[] = {
      {D3DPTEXTURECAPS_POW2, 100, 60, 128, 64},
      {D3DPTEXTURECAPS_POW2, 128, 32, 128, 32},
      {D3DPTEXTURECAPS_SQUAREONLY, 128, 32, 128, 128},
      {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 100, 60, 128, 128},
      {0, 100, 60, 100, 60},
  };
  TempGameDir dir;
  PlatformSetHeadless(true);
  for (const Case& c : cases) {
    D3DCaps caps;
    caps.TextureCaps = c.caps;
    // The caps are set before DDInit, so that the device is opened with them.
    D3DSetTestCaps(caps);
    ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, g_SD, g_SurfaceDef, 23, 0));
    int w = c.w, h = c.h;
    DDAdjustTextureSize(&w, &h);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
    DDUnInit();
  }
  D3DCaps small;
  small.MaxTextureWidth = small.MaxTextureHeight = 256;
  D3DSetTestCaps(small);
  OpenTestReportLog();
  ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, g_SD, g_SurfaceDef, 23, 0));
  ReportLogLines();
  EXPECT_TRUE(DDCheckTextureSize(256, 256));
  // Both sides are too large on purpose: a width that fails must not keep the height from being
  // checked and reported.
  EXPECT_FALSE(DDCheckTextureSize(300, 400));
  DDUnInit();
  // The caps outlast the device, so they are put back before another test opens one.
  D3DResetTestCaps();
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_GE(lines.size(), 2u);
  // Only the last two lines are looked at, width before height, so whatever was logged earlier
  // does not matter.
  EXPECT_EQ(lines[lines.size() - 2], "このビデオカードでは横幅256を超える画像はサポートされていません！");
  EXPECT_EQ(lines[lines.size() - 1], "このビデオカードでは縦幅256を超える画像はサポートされていません！");
}

// ---- frame timing ----

class FrameTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed start makes every time in these tests exact. The timing state is shared by the whole
    // program, so it is reset both before and after each test.
    FakeClockEnable(100000);
    DDResetFrameTiming();
  }
  void TearDown() override {
    DDResetFrameTiming();
    FakeClockDisable();
  }
};

TEST_F(FrameTiming, LimiterReleasesEveryIntegerPeriodAndZeroAlways) {
  const DWORD start = timeGetTime();
  std::vector<DWORD> released;
  while (released.size() < 4) {
    if (FrameLimiter(60)) released.push_back(timeGetTime() - start);
    FakeClockAdvance(1);
  }
  // 1000 / 60 is cut to 16 ms, so the frames come slightly faster than 60 a second. DDWaitFrame,
  // tested below, keeps the fraction.
  EXPECT_EQ(released, (std::vector<DWORD>{0, 16, 32, 48}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(FrameLimiter(0));
}

TEST_F(FrameTiming, LimiterSurvivesTheCounterWrap) {
  // Sixteen milliseconds before the 32-bit counter wraps, so the next release is due at 0. Ten
  // milliseconds on, a plain "now >= due" would already be true; the limiter must still refuse.
  FakeClockEnable(0xFFFFFFF0u);
  DDResetFrameTiming();
  EXPECT_TRUE(FrameLimiter(60));  // due again 16 ms later, after the wrap
  FakeClockAdvance(10);
  EXPECT_FALSE(FrameLimiter(60));
  FakeClockAdvance(6);
  EXPECT_TRUE(FrameLimiter(60));
}

TEST_F(FrameTiming, CountFpsReportsTheLastCompleteSecond) {
  int last = -1;
  for (int i = 0; i < 61; ++i) {
    last = CountFPS(1);
    FakeClockAdvance(16);
  }
  // The 61 calls fall at 0, 16 and so on up to 960 ms, all inside the first second. No second is
  // complete yet, so the result is still 0.
  EXPECT_EQ(last, 0);
  // The loop leaves the clock at 976 ms; it is set to exactly 1000, the first moment at which the
  // finished second can be reported.
  FakeClockEnable(100000 + 1000);
  EXPECT_EQ(CountFPS(1), 61);
  EXPECT_EQ(CountFPS(0), 61);
  FakeClockAdvance(500);
  // Half a second into the next count, the last complete total still stands.
  EXPECT_EQ(CountFPS(1), 61);
}

TEST_F(FrameTiming, MarkAndElapsed) {
  TimeMark();
  FakeClockAdvance(7);
  // Argument 1 measures from the mark and keeps the result; argument 0 only returns what was kept.
  // It therefore gives 1 before the first measurement, and still 7 after 12 ms have passed.
  EXPECT_EQ(TimeElapsed(0), 1u);
  EXPECT_EQ(TimeElapsed(1), 7u);
  FakeClockAdvance(5);
  EXPECT_EQ(TimeElapsed(0), 7u);
}

TEST_F(FrameTiming, WaitFrameSpacesSixtyFramesEvenlyOverEachSecond) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  // Set again after the fixture has opened, so that frame 0 falls at exactly 100000 whatever the
  // opening did to the clock.
  FakeClockEnable(100000);
  DDResetFrameTiming();
  std::vector<DWORD> released;
  // 121 frames are two full seconds and the first frame of a third, so the turn of a second is
  // crossed twice.
  while (released.size() < 121) {
    if (DDWaitFrame(60, 0, nullptr)) released.push_back(timeGetTime() - 100000);
    FakeClockAdvance(1);
  }
  for (size_t n = 0; n < released.size(); ++n) {
    // Frame n of a second is due at base + n * (1000.0 / 60), in floating point.
    EXPECT_EQ(released[n], static_cast<DWORD>(std::ceil((n % 60) * (1000.0 / 60))) + 1000 * (n / 60)) << n;
  }
  // The second second starts exactly 1000 ms after the first: no frame is
  // released twice at the turn of a second.
  EXPECT_EQ(released[60], 1000u);
  EXPECT_EQ(released[61] - released[60], 17u);
}

TEST_F(FrameTiming, WaitFrameStartsAgainWhenMoreThanAFrameBehind) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  FakeClockEnable(100000);
  DDResetFrameTiming();
  EXPECT_TRUE(DDWaitFrame(60, 0, nullptr));
  FakeClockAdvance(200);  // a slow frame
  // The late frame is released at once and the schedule starts again from this moment. The next is
  // due 16.67 ms later, so it is refused at 16 and released at 17.
  EXPECT_TRUE(DDWaitFrame(60, 0, nullptr));
  EXPECT_FALSE(DDWaitFrame(60, 0, nullptr));  // no burst of catching-up frames
  FakeClockAdvance(16);
  EXPECT_FALSE(DDWaitFrame(60, 0, nullptr));
  FakeClockAdvance(1);
  EXPECT_TRUE(DDWaitFrame(60, 0, nullptr));
}

TEST_F(FrameTiming, WaitFrameIsImmediateInTwoDModeAndForZero) {
  DrawFixture fx(DrawMode::DD32);
  ASSERT_TRUE(fx.ok());
  // The clock stands still here, so three releases in a row mean that nothing was waited for.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(DDWaitFrame(60, 0, nullptr));
  EXPECT_TRUE(DDFlip(60, 0, nullptr));
  // In 2-D the flip reports success without presenting a frame.
  EXPECT_EQ(PresenterFrameCount(), 0u);
}

TEST_F(FrameTiming, FlipPresentsKeepsTheBackBufferAndReportsALostDevice) {
  DrawFixture fx(DrawMode::D3D16);
  ASSERT_TRUE(fx.ok());
  FakeClockEnable(100000);
  DDResetFrameTiming();
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 5);
  const uint32_t before = ReadRaw(&g_BackBuffer, 10, 10);
  EXPECT_TRUE(DDFlip(60, 0, nullptr));
  EXPECT_EQ(PresenterFrameCount(), 1u);
  // The back buffer must come through the present unchanged, since later drawing may build on what
  // is already there.
  EXPECT_EQ(ReadRaw(&g_BackBuffer, 10, 10), before);
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(PresenterLastFrame(frame, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_TRUE(NearRgb(frame[10 * 640 + 10], FixtureColor(5), 0));
  // The second flip waits for its time on the fake clock.
  const DWORD t0 = timeGetTime();
  EXPECT_TRUE(DDFlip(60, 0, nullptr));
  // The test does not move the clock between the flips, so the time can only have passed inside
  // DDFlip.
  EXPECT_GE(timeGetTime() - t0, 16u);
  lpDevice->SimulateLoss(D3DLossState::Lost);
  EXPECT_FALSE(DDFlip(60, 0, nullptr));
  // The two flips before the loss are counted; the failed one adds none.
  EXPECT_EQ(PresenterFrameCount(), 2u);
}

TEST(DrawBoxes, FullScreenBoxesGoThroughTheDrawingLayerAndReturnTheAnswer) {
  for (DrawMode m : {DrawMode::D3D16, DrawMode::DD8, DrawMode::DD32}) {
    DrawFixture fx(m);
    ASSERT_TRUE(fx.ok());
    // The answer has to be queued before the box opens, because AppMessageBox returns only with an
    // answer.
    MessageBoxQueueAnswer(IDNO);
    EXPECT_EQ(AppMessageBox("続けますか？", "確認", MB_YESNO), IDNO) << DrawModeName(m);
    // Taking the record also empties it, which is why each mode finds exactly one box.
    std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "続けますか？");
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    // Full screen hides the cursor again once the box is gone.
    EXPECT_EQ(PresenterCurrentSettings().hideCursor, InfoOf(m).windowMode == 0);
  }
  DDUnInit();
  MessageBoxQueueAnswer(IDOK);
  EXPECT_EQ(AppMessageBox("a", "b", MB_OK), IDOK);  // the platform's own box again
  // Empties the record, because the test for closing twice expects to find no box in it.
  MessageBoxTakeRecord();
}

TEST(DrawLock, ThreeDHasNoTwoDLock) {
  DrawFixture fx(DrawMode::D3D32);
  ASSERT_TRUE(fx.ok());
  DDSurfaceDesc desc;
  // Starts as a valid pointer, so the null below proves that DDLock wrote it. In 3-D the call
  // reports success without giving any bits, so a caller has to look at the pointer and not only
  // at the result.
  BYTE* bits = reinterpret_cast<BYTE*>(&desc);
  EXPECT_TRUE(DDLock(&g_BackBuffer, &desc, &bits, 32));
  EXPECT_EQ(bits, nullptr);
}
