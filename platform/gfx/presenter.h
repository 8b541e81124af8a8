#pragma once
// The presenter: shows the newest finished frame.
//
// The thread that draws submits a frame; the submit copies the pixels and
// returns at once (the newest frame wins: a frame not yet shown is replaced).
// The main thread, once per pass of its event pump, converts the newest frame
// and shows it in the SDL window: 640 x 480 in a window (stretched to the
// client area when the window is resized), or full screen scaled to the
// display keeping the aspect ratio, nearest-neighbour. Headless, no window is
// involved: the presenter keeps the last frame for tests.
//
// With VELLUMTIDE_CAPTURE=DIR every submitted frame (or the frames that
// VELLUMTIDE_CAPTURE_FRAMES lists: numbers and ranges such as "1,5,10-20",
// counted from 1) is written as DIR/frame_NNNNNN.png, on the submitting
// thread, in both forms.
#include <cstdint>
#include <vector>

#include "platform/gfx/pixel.h"

struct PresenterSettings {
  bool fullScreen = false;
  bool vsync = false;  // ask the display for tear-free output (never paces)
  bool hideCursor = false;
};

// Any thread; the window follows at the next pump pass.
void PresenterConfigure(const PresenterSettings& settings);
PresenterSettings PresenterCurrentSettings();

// Any thread. `palette` (256 entries 0x00RRGGBB) is read for P8 frames only,
// at submit time: later palette changes show with the next frame.
void PresenterSubmit(const void* bits, int pitch, int width, int height, PixelFormat format, const uint32_t* palette);

// The colour depth of the desktop in bits (a 4-byte desktop format counts as
// 32); 32 headless unless a test set another.
int PresenterDesktopBpp();

// The window is minimised (a lost full-screen device) or shown normally again.
// Any thread.
void PresenterMinimize();
void PresenterShowNormal();

// Converts a frame to 0x00RRGGBB rows of `outPitch` pixels (0: the width)
// (16-bit channels widened by the truncating rule of pixel.h; P8 through the
// palette).
void PresenterConvert(const void* bits, int pitch, int width, int height, PixelFormat format, const uint32_t* palette,
                      uint32_t* out, int outPitch = 0);

// Tests: the last submitted frame as 0x00RRGGBB rows (false before the
// first), the number of frames submitted, the desktop depth to report (0: ask
// the display) and a fresh start.
bool PresenterLastFrame(std::vector<uint32_t>& xrgb, int& width, int& height);
uint64_t PresenterFrameCount();
void PresenterSetDesktopBpp(int bpp);
void PresenterResetForTests();
