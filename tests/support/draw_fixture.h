#pragma once
// The drawing layer opened headless in one of its modes, in a temporary game
// folder holding a fixture bmp\Palette.bmp, as start-up opens it: DDInit, the
// link of surface 8, the palette, its working copy and the transparent colour.
#include <cstdint>
#include <string>
#include <vector>

#include "media/draw/surface.h"
#include "platform/gfx/d3d.h"
#include "tests/support/temp_dir.h"
#include "tools/samplegame/palette_bmp.h"

enum class DrawMode { D3D32, D3D16, D3D16Window, DD8, DD16, DD32 };

struct DrawModeInfo {
  DrawMode mode;
  const char* name;
  int d3d;
  int bpp;
  int windowMode;
};
const DrawModeInfo& InfoOf(DrawMode m);
// Every mode, for parameterised tests.
std::vector<DrawMode> AllDrawModes();
std::string DrawModeName(DrawMode m);

// 16 x 16, 8 bits: every palette number once, pixel (x, y) = 16y + x.
TestBmp EveryIndexSheet();

class DrawFixture {
 public:
  // `caps`: the capabilities the 3-D device reports (default ones when null).
  explicit DrawFixture(DrawMode mode, const D3DCaps* caps = nullptr);
  ~DrawFixture();
  DrawFixture(const DrawFixture&) = delete;
  DrawFixture& operator=(const DrawFixture&) = delete;

  bool ok() const { return ok_; }
  // The colour tolerance of pixel checks: exact, or one level at 16 bits.
  int tolerance() const { return bpp() == 16 ? 1 : 0; }
  DrawMode mode() const { return mode_; }
  bool d3d() const;
  int bpp() const;
  void WriteBmp(const std::string& hostRelPath, const TestBmp& bmp) const;

 private:
  TempGameDir dir_;
  DrawMode mode_;
  bool ok_ = false;
};

// The pixels of an SD as 0x00RRGGBB (16 bits widened by truncation; 8 bits
// through g_Palette), read through the lock. Empty when it cannot be locked.
std::vector<uint32_t> ReadRgb(SD* sd, int x, int y, int w, int h);
uint32_t ReadRgbAt(SD* sd, int x, int y);
// The raw pixel value.
uint32_t ReadRaw(SD* sd, int x, int y);
// Writes 0x00RRGGBB pixels into an SD through the lock (8 bits: the value is
// a palette number).
void WriteRgb(SD* sd, int x, int y, int w, int h, uint32_t rgb);
// True when each channel differs by at most `levels` steps of the coarsest
// 5-bit precision (8-bit difference <= 8 * levels).
bool NearRgb(uint32_t a, uint32_t b, int levels = 1);
