/*
 * Opens the drawing layer headless in a chosen mode and reads or writes surface pixels for checks.
 * The constructor clears state left by earlier tests and writes the palette bitmap before it
 * initialises the layer and loads the palette; the destructor closes the layer and zeroes the
 * global palettes. The pixel helpers work through SDLockGuard, and at 8 bits ReadRgb looks colours
 * up in g_Palette, so its results depend on the palette loaded at that moment.
 */
#include "tests/support/draw_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/core/host.h"
#include "platform/gfx/d3d.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/pixel.h"
#include "platform/gfx/presenter.h"
#include "platform/window/msgbox.h"

namespace {

// InfoOf indexes this table with the enum's value, so the rows must stay in the order of DrawMode.
const DrawModeInfo kModes[] = {
    {DrawMode::D3D32, "D3D32", 1, 32, 1},
    {DrawMode::D3D16, "D3D16", 1, 16, 0},
    {DrawMode::D3D16Window, "D3D16Window", 1, 16, 1},
    {DrawMode::DD8, "DD8", 0, 8, 0},
    {DrawMode::DD16, "DD16", 0, 16, 0},
    {DrawMode::DD32, "DD32", 0, 32, 1},
};

}  // namespace

const DrawModeInfo& InfoOf(DrawMode m) { return kModes[static_cast<int>(m)]; }

std::vector<DrawMode> AllDrawModes() {
  std::vector<DrawMode> v;
  for (const auto& m : kModes) v.push_back(m.mode);
  return v;
}

std::string DrawModeName(DrawMode m) { return InfoOf(m).name; }

TestBmp EveryIndexSheet() {
  return MakeIndexedBmp(16, 16, FixturePalette(), [](int x, int y) { return static_cast<uint32_t>(16 * y + x); });
}

DrawFixture::DrawFixture(DrawMode mode, const D3DCaps* caps) : mode_(mode) {
  const DrawModeInfo& info = InfoOf(mode);
  PlatformSetHeadless(true);
  MessageBoxSetHeadless(true);
  MessageBoxTakeRecord();
  PresenterResetForTests();
  D3DClearFaults();
  D3DResetTestCaps();
  // Has to follow the reset above, which would drop the test's capabilities, and come before
  // DDInit opens the device.
  if (caps) D3DSetTestCaps(*caps);
  DDClearFaults();
  DDSetDisplayFormat16(PixelFormat::R5G6B5);
  DDResetFrameTiming();
  DDResetFades();
  // Only DD32 passes this test: the desktop gets 32 bits, the same depth DDInit is asked for
  // below.
  if (!info.d3d && info.windowMode) PresenterSetDesktopBpp(info.bpp);
  WriteBmp("bmp/Palette.bmp", FixturePaletteBmp());
  ok_ = DDInit(info.d3d, nullptr, 640, 480, info.bpp, 0, info.windowMode, 1, 60, 0, g_SD, g_SurfaceDef,
               SURFACE_TABLE_SIZE, 0);
  if (!ok_) return;
  if (info.d3d) SetSurfaceLinks();
  ok_ = DDLoadPaletteFromFile(g_Palette, g_SurfaceDef[0].szFile, 0);
  std::memcpy(g_PaletteWork, g_Palette, sizeof(g_Palette));
  ok_ = ok_ && DDSetTransmit(g_SurfaceDef[0].szFile);
}

DrawFixture::~DrawFixture() {
  DDUnInit();
  // SetSurfaceLinks runs only in the D3D modes; clearing the link keeps it from reaching a later
  // DirectDraw fixture.
  g_SD[8].lpLink = nullptr;
  std::memset(g_Palette, 0, sizeof(g_Palette));
  std::memset(g_PaletteWork, 0, sizeof(g_PaletteWork));
  g_dwColorKey = 0;
  D3DClearFaults();
  D3DResetTestCaps();
  DDClearFaults();
  PresenterResetForTests();
}

bool DrawFixture::d3d() const { return InfoOf(mode_).d3d != 0; }
int DrawFixture::bpp() const { return InfoOf(mode_).bpp; }

void DrawFixture::WriteBmp(const std::string& hostRelPath, const TestBmp& bmp) const {
  dir_.WriteFile(hostRelPath, EncodeBmp(bmp));
}

namespace {
// Tries the texture record first, then the DirectDraw one, and gives Unknown when neither has a
// surface. Callers pass the guard's m_lpSD, the SD that was locked, rather than their own
// argument.
PixelFormat FormatOfLocked(SD* sd) {
  if (sd->lpDT && sd->lpDT->lpSurface) return sd->lpDT->lpSurface->Format();
  if (sd->lpDDRec && sd->lpDDRec->lpSurface) return sd->lpDDRec->lpSurface->Format();
  return PixelFormat::Unknown;
}
}  // namespace

std::vector<uint32_t> ReadRgb(SD* sd, int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  SDLockGuard lock;
  if (!lock.Lock(sd)) return out;
  const PixelFormat f = FormatOfLocked(lock.m_lpSD);
  for (int yy = y; yy < y + h; ++yy) {
    // The pitch counts pixels, not bytes: with a pitch of 640 at 2 bytes a pixel, row 2 starts at
    // byte 2 * 640 * 2 = 2560.
    const BYTE* row = lock.m_pBits + static_cast<size_t>(yy) * lock.m_nPitch * lock.m_nBytesPerPixel;
    for (int xx = x; xx < x + w; ++xx) {
      uint32_t v;
      switch (lock.m_nBytesPerPixel) {
        case 1: {
          const PALETTEENTRY& e = g_Palette[row[xx]];
          v = static_cast<uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue;
          break;
        }
        case 2: v = UnpackToArgb(f, reinterpret_cast<const uint16_t*>(row)[xx]); break;
        default: v = reinterpret_cast<const uint32_t*>(row)[xx]; break;
      }
      // Drops the top byte, so alpha or unused bits cannot upset a colour comparison.
      out.push_back(v & 0x00FFFFFF);
    }
  }
  return out;
}

uint32_t ReadRgbAt(SD* sd, int x, int y) {
  std::vector<uint32_t> v = ReadRgb(sd, x, y, 1, 1);
  // The top byte is not zero, so this value can never equal a real 0x00RRGGBB colour.
  return v.empty() ? 0xDEADBEEF : v[0];
}

uint32_t ReadRaw(SD* sd, int x, int y) {
  SDLockGuard lock;
  if (!lock.Lock(sd)) return 0xDEADBEEF;
  const BYTE* row = lock.m_pBits + static_cast<size_t>(y) * lock.m_nPitch * lock.m_nBytesPerPixel;
  switch (lock.m_nBytesPerPixel) {
    case 1: return row[x];
    case 2: return reinterpret_cast<const uint16_t*>(row)[x];
    default: return reinterpret_cast<const uint32_t*>(row)[x];
  }
}

void WriteRgb(SD* sd, int x, int y, int w, int h, uint32_t rgb) {
  SDLockGuard lock;
  // A failed lock records a fatal failure but returns from this function only; the calling test
  // goes on unless it checks.
  ASSERT_TRUE(lock.Lock(sd));
  const PixelFormat f = FormatOfLocked(lock.m_lpSD);
  for (int yy = y; yy < y + h; ++yy) {
    BYTE* row = lock.m_pBits + static_cast<size_t>(yy) * lock.m_nPitch * lock.m_nBytesPerPixel;
    for (int xx = x; xx < x + w; ++xx) {
      switch (lock.m_nBytesPerPixel) {
        case 1: row[xx] = static_cast<BYTE>(rgb); break;
        // Full alpha is added before packing, so a format with alpha bits stores an opaque pixel.
        case 2: reinterpret_cast<uint16_t*>(row)[xx] = static_cast<uint16_t>(PackArgb(f, 0xFF000000u | rgb)); break;
        default: reinterpret_cast<uint32_t*>(row)[xx] = PackArgb(f, 0xFF000000u | rgb); break;
      }
    }
  }
}

bool NearRgb(uint32_t a, uint32_t b, int levels) {
  for (int s = 0; s < 24; s += 8) {
    // The subtraction is done in int so that it can go negative. With levels 1, 0xFF against 0xF8
    // differs by 7 and passes, while 0xFF against 0xF6 differs by 9 and fails.
    const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d > 8 * levels || d < -8 * levels) return false;
  }
  return true;
}
