/*
 * Adapts drawing, timing, input and cursor calls to one table of callbacks. GameFrameServices
 * starts from the default table and overwrites entries, some with functions directly and some with
 * lambdas that fix the extra arguments. The presenting functions return without drawing when a
 * surface they check is missing.
 */
#include "game/frame_services_game.h"

#include "game/cursor_stack.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/restore.h"
#include "media/draw/surface.h"
#include "media/input/input.h"

namespace {

constexpr int kDebugFontSD = 1;

int BackEnd() {
  // lpDTCon wins even when DDInfo is set as well; the window mode counts only when DDInfo is set
  // without it.
  if (lpDTCon) return BACKEND_DIRECT3D;
  if (!DDInfo) return BACKEND_NONE;
  return g_DDConfig.nWindowMode ? BACKEND_DDRAW_WINDOW : BACKEND_DDRAW_FULL;
}

DDrawSurface* SurfaceOf(const SD& sd) { return sd.lpDDRec ? sd.lpDDRec->lpSurface : nullptr; }

// The whole back buffer onto the client area, after the vertical blank at 60
// frames a second or less.
void PresentWindow(bool waitVBlank) {
  DDrawSurface* primary = SurfaceOf(g_PrimarySD);
  DDrawSurface* back = SurfaceOf(g_BackBuffer);
  if (!primary || !back || !g_lpDD) return;
  if (waitVBlank) g_lpDD->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  // The null source rectangle takes the whole back buffer, so Blt stretches it when the client
  // area has another size.
  primary->Blt(&g_ClientRect, back, nullptr, DDBLT_WAIT, nullptr);
}

// A flip of the chain, or a copy of the back buffer when flipping is off.
void PresentFullScreen(bool flip) {
  DDrawSurface* primary = SurfaceOf(g_PrimarySD);
  if (!primary) return;
  if (flip) {
    primary->Flip(nullptr, DDFLIP_WAIT);
    return;
  }
  DDBltFast(&g_PrimarySD, 0, 0, 640, 480, &g_BackBuffer, 0, 0, 0);
}

void PollInput() {
  InputState& input = g_Input.at(0);
  if (g_KeyConfig.bCustom)
    input.PollCustom(1, 60);
  else
    input.Poll(0, 3, 60);
}

void RepeatTrigger(int mask) {
  InputState& input = g_Input.at(0);
  input.Repeat();
  // The cast keeps the low 16 bits of the mask.
  input.Trigger(static_cast<WORD>(mask));
}

int (*g_testModeReader)() = nullptr;

}  // namespace

FrameServices GameFrameServices(int (*testMode)()) {
  // Kept in a file-level variable since the TestMode lambda captures nothing; a second call
  // therefore changes the reader for tables built earlier too.
  g_testModeReader = testMode;
  FrameServices s = DefaultFrameServices();
  s.BackEnd = BackEnd;
  s.FrameLimiter = FrameLimiter;
  s.TimeMark = TimeMark;
  s.CountFPS = CountFPS;
  s.DDFlip = [](int frameRate) { return DDFlip(frameRate, 0, nullptr); };
  s.DDRestore = [] { DDRestore(); };
  s.DDPresentWindow = PresentWindow;
  s.DDPresentFullScreen = PresentFullScreen;
  s.PrintFPS = [](int fps) { DDPrintf(&g_BackBuffer, 576, 460, 8, 16, &g_SD[kDebugFontSD], "FPS %2d", fps); };
  s.PollInput = PollInput;
  s.InputRepeatTrigger = RepeatTrigger;
  s.FillBackBuffer = [](DWORD palNum) { DDFillSurface(&g_BackBuffer, palNum); };
  s.ClearCursorStack = [] { g_CursorStack.Clear(); };
  s.TestMode = [] { return g_testModeReader ? g_testModeReader() : 0; };
  return s;
}
