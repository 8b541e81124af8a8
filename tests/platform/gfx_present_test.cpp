// The presenter: the frame kept headless, conversions, PNG captures, and the
// SDL window under a private X server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/host.h"
#include "platform/gfx/d3d.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/raster.h"
#include "platform/window/main_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"
#include "tests/support/xvfb_display.h"

namespace {

// A null value removes the variable, so a saved state of "not set" can be put back; any other
// value replaces the one that was there.
void SetEnv(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

TEST(Presenter, KeepsTheNewestFrameConvertedFromEveryFormat) {
  // The presenter's last frame and its count outlive a test, so they are cleared first. The query
  // that follows then has nothing to return and must say so.
  PresenterResetForTests();
  std::vector<uint32_t> out;
  int w = 0, h = 0;
  EXPECT_FALSE(PresenterLastFrame(out, w, h));
  struct Case {
    PixelFormat f;
    uint32_t pixel;
    uint32_t rgb;
  } cases[] = {
      {PixelFormat::X8R8G8B8, 0xAA123456, 0x123456}, {PixelFormat::R5G6B5, 0xF81F, 0xFF00FF},
      {PixelFormat::R5G6B5, 0x0821, 0x080408},  // one level each: 255/31 = 8, 255/63 = 4
      {PixelFormat::A1R5G5B5, 0x7C1F, 0xFF00FF},     {PixelFormat::P8, 3, 0x0A0B0C},
  };
  uint32_t palette[256] = {};
  palette[3] = 0x0A0B0C;
  for (const Case& c : cases) {
    uint8_t bits[8] = {};
    // Four bytes are copied whatever the format. On a little-endian machine the low bytes come
    // first, so 0xF81F fills bytes 0 and 1, and the P8 index 3 is byte 0.
    std::memcpy(bits, &c.pixel, 4);
    PresenterSubmit(bits, 4, 1, 1, c.f, palette);
    ASSERT_TRUE(PresenterLastFrame(out, w, h));
    EXPECT_EQ(out[0], c.rgb) << PixelFormatName(c.f);
  }
  // One frame per case since the reset; reading the last frame back does not add to the count.
  EXPECT_EQ(PresenterFrameCount(), 5u);
  // The palette is read when the frame is handed over.
  palette[3] = 0;
  ASSERT_TRUE(PresenterLastFrame(out, w, h));
  EXPECT_EQ(out[0], 0x0A0B0Cu);
  PresenterResetForTests();
}

TEST(Presenter, ConvertsEverySixteenBitValueAndEveryIndexWithAnyRowPitch) {
  // All 65536 values as a 256 x 256 frame (their bytes as 8-bit indexes),
  // into rows of 300 pixels: the widening of pixel.h, nothing written past
  // the row; the same at every level of the kernels the machine runs.
  std::vector<uint16_t> all(65536);
  for (uint32_t p = 0; p < 65536; ++p) all[p] = static_cast<uint16_t>(p);
  uint32_t palette[256];
  // The top byte is set in every entry so that a conversion which let it through would show. The
  // product can carry into that byte (255 gives 0x010100FD), which the OR hides and the 24-bit
  // comparison below drops.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i * 0x010203u;
  for (RasterLevel level : {RasterLevel::Plain, RasterLevel::Base, RasterLevel::Avx2, RasterLevel::Avx512}) {
    // Asking for a level above the machine's gives the machine's, so going on would only repeat a
    // level under another name.
    if (level > RasterMachineLevel()) continue;
    RasterSetLevel(level);
    for (PixelFormat f : {PixelFormat::R5G6B5, PixelFormat::X1R5G5B5, PixelFormat::A1R5G5B5, PixelFormat::P8}) {
      std::vector<uint32_t> out(300 * 256, 0xDEADBEEFu);
      const bool p8 = f == PixelFormat::P8;
      // The source pitch is in bytes, 512 for 256 pixels of 16 bits, but the destination pitch is
      // in pixels. The 44 spare pixels of each output row keep their fill and show a write that
      // runs too far.
      PresenterConvert(all.data(), p8 ? 256 : 512, 256, 256, f, palette, out.data(), 300);
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 300; ++x) {
          const uint32_t got = out[y * 300 + x];
          if (x >= 256) {
            ASSERT_EQ(got, 0xDEADBEEFu) << PixelFormatName(f) << " past row " << y;
            continue;
          }
          const uint32_t i = static_cast<uint32_t>(y * 256 + x);
          // The running pixel number is also the 16-bit value at that place, so it can be unpacked
          // directly. For P8 it only selects a byte of the buffer, and that byte is the index.
          const uint32_t want = p8 ? palette[reinterpret_cast<const uint8_t*>(all.data())[i]] & 0xFFFFFFu
                                   : UnpackToArgb(f, i) & 0xFFFFFFu;
          ASSERT_EQ(got, want) << PixelFormatName(f) << " pixel " << i << " at " << RasterLevelName(level);
        }
      }
    }
  }
  // The level is shared by the whole process; later tests expect the machine's own.
  RasterSetLevel(RasterMachineLevel());
}

TEST(Presenter, WritesTheListedFramesAsPngFiles) {
  TempGameDir dir;
  SetEnv("VELLUMTIDE_CAPTURE", dir.path().c_str());
  SetEnv("VELLUMTIDE_CAPTURE_FRAMES", "2,4-5");
  PresenterResetForTests();
  uint32_t px[6];
  for (int n = 1; n <= 6; ++n) {
    // Frames are grey steps that no two frames share: frame 2 runs from 20 to 25 and frame 4 from
    // 40 to 45. A file holding a neighbouring frame would therefore fail the comparison.
    for (int i = 0; i < 6; ++i) px[i] = 0x010101u * static_cast<uint32_t>(n * 10 + i);
    PresenterSubmit(px, 12, 3, 2, PixelFormat::X8R8G8B8, nullptr);
  }
  SetEnv("VELLUMTIDE_CAPTURE", nullptr);
  SetEnv("VELLUMTIDE_CAPTURE_FRAMES", nullptr);
  PresenterResetForTests();
  for (int n = 1; n <= 6; ++n) {
    char name[32];
    // The name is relative, so the current directory has to be the one the captures go to. Frame
    // numbers start at 1: the second submit gives frame_000002.png.
    std::snprintf(name, sizeof(name), "frame_%06d.png", n);
    const bool wanted = n == 2 || n == 4 || n == 5;
    EXPECT_EQ(std::filesystem::exists(name), wanted) << name;
    if (!wanted) continue;
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(ReadPngRgb(name, w, h, rgb));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb[i], 0x010101u * static_cast<uint32_t>(n * 10 + i));
  }
}

// Draws into the back buffer of an 8-bit flip chain and checks that nothing counts as a frame
// until the flip, when the indexes become colours through the palette set on the primary.
TEST(Presenter, TwoDPrimaryShowsItsPictureThroughThePaletteAndFlipKeepsTheBackBuffer) {
  PresenterResetForTests();
  DDrawObject* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(&dd), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(4, 2, 8, 60, 0), DD_OK);
  DDSurfaceDesc desc;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.backBufferCount = 1;
  DDrawSurface* primary = nullptr;
  DDrawSurface* back = nullptr;
  ASSERT_EQ(dd->CreateSurface(desc, &primary), DD_OK);
  ASSERT_EQ(primary->GetAttachedSurface(DDSCAPS_BACKBUFFER, &back), DD_OK);
  PALETTEENTRY pe[256] = {};
  pe[7] = PALETTEENTRY{1, 2, 3, 0};
  DDrawPalette* pal = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, pe, &pal), DD_OK);
  ASSERT_EQ(primary->SetPalette(pal), DD_OK);
  DDBltFx fx;
  fx.fillColor = 7;
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  EXPECT_EQ(PresenterFrameCount(), 0u);  // the back buffer is not the screen
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  std::vector<uint32_t> out;
  int w = 0, h = 0;
  ASSERT_TRUE(PresenterLastFrame(out, w, h));
  EXPECT_EQ(w, 4);
  // Element 5 is the second pixel of the second row at a width of 4. Index 7 became the entry {1,
  // 2, 3}, with red in the highest of the three bytes.
  EXPECT_EQ(out[5], 0x010203u);
  // A flip that exchanged the two pictures would leave the primary's former contents here instead
  // of the fill.
  EXPECT_EQ(back->Bits()[5], 7);
  back->Release();
  pal->Release();
  primary->Release();
  // The surfaces and the palette are let go first; a count of 0 shows that nothing still holds the
  // object.
  EXPECT_EQ(dd->Release(), 0);
  PresenterResetForTests();
}

// The SDL presenter on a private X server: what the server shows in the main
// window is the back buffer that was presented, pixel for pixel.
TEST(Presenter, ShowsTheBackBufferInTheWindowUnderXvfb) {
  Watchdog watchdog(60);
  XvfbDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no X server could be started";
  const char* oldDisplay = std::getenv("DISPLAY");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string savedDisplay = oldDisplay ? oldDisplay : "";
  const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
  const std::string savedDriver = oldDriver ? oldDriver : "";
  SetEnv("DISPLAY", x.name().c_str());
  SetEnv("SDL_VIDEODRIVER", "x11");
  PresenterResetForTests();
  // Has to come before the window is created, or there would be no real window for the X server to
  // show.
  PlatformSetHeadless(false);
  HWND hwnd = CreateMainWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, 40, 40, 640, 480);
  if (!hwnd) {
    PlatformResetHeadless();
    GTEST_SKIP() << "no window on the X server";
  }
  ShowWindow(hwnd, SW_SHOWNORMAL);

  D3DObject* d3d = Direct3DCreate9(32);
  ASSERT_NE(d3d, nullptr);
  D3DPresentParams pp;
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = PixelFormat::X8R8G8B8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  D3DDevice* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDevType::Hal, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  ASSERT_EQ(dev->Clear(0, nullptr, 0xFF203040), D3D_OK);
  for (int i = 0; i < 40; ++i) {
    // Forty bars, 12 wide and 40 high, one in each 16-pixel column. The top is at most 439, so
    // every bar stays inside 480 rows; bar 12 starts at 444 % 440 = 4 and covers x 192 to 204.
    RECT r{i * 16, (i * 37) % 440, i * 16 + 12, (i * 37) % 440 + 40};
    // The steps do not carry between channels: the last bar, 39, has red 234, green 195 and blue
    // 117.
    dev->Clear(1, &r, 0xFF000000u | static_cast<DWORD>(i * 0x060503));
  }
  ASSERT_EQ(dev->Present(), D3D_OK);
  D3DSurface* bb = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, &bb), D3D_OK);
  std::vector<uint32_t> expected(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int px = 0; px < 640; ++px)
      expected[y * 640 + px] = reinterpret_cast<const uint32_t*>(bb->Bits() + y * bb->Pitch())[px] & 0xFFFFFF;
  bb->Release();

  WindowCapture capture;
  std::atomic<bool> done{false};
  bool captured = false;
  // The capture runs on its own thread because this one must keep handling the window's messages
  // meanwhile. The predicate captures nothing and gets the expected pixels through the pointer;
  // they are not changed while the thread runs.
  std::thread watcher([&] {
    captured = CaptureWindow(
        x.name(), 640, 480, 20000,
        [](const WindowCapture& c, const void* want) {
          return c.pixels == *static_cast<const std::vector<uint32_t>*>(want);
        },
        &expected, capture);
    done = true;
  });
  MSG m;
  while (!done) {
    while (PeekMessage(&m, PM_REMOVE)) DispatchMessage(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After the join, the plain bool and the captured picture can be read without a lock.
  watcher.join();
  dev->Release();
  d3d->Release();
  DestroyWindow(hwnd);
  PlatformResetHeadless();
  SetEnv("DISPLAY", savedDisplay.empty() ? nullptr : savedDisplay.c_str());
  SetEnv("SDL_VIDEODRIVER", savedDriver.empty() ? nullptr : savedDriver.c_str());
  PresenterResetForTests();
  // Checked only after the window, the environment and the presenter are put back, so a failed
  // capture does not disturb later tests. It also guards the indexing of the captured pixels
  // below.
  ASSERT_TRUE(captured);
  int wrong = 0;
  for (size_t i = 0; i < expected.size(); ++i) wrong += capture.pixels[i] != expected[i];
  EXPECT_EQ(wrong, 0);
}
