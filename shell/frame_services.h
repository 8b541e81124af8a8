#pragma once
// The drawing, input and cursor layers as the frame loop and the scene base
// call them. Start-up fills the table with the real layers; until then every
// entry does nothing (and tests put fakes in). Called on the thread that owns
// the frame: the game thread, or the event thread while it runs a page.
#include "platform/core/types.h"

// The drawing back end in use.
enum FRAMEBACKEND {
  BACKEND_NONE = 0,
  BACKEND_DIRECT3D = 1,
  BACKEND_DDRAW_WINDOW = 2,  // DirectDraw in a window
  BACKEND_DDRAW_FULL = 3,    // DirectDraw full screen
};

struct FrameServices {
  int (*BackEnd)();
  // Frame timing: true when the next frame is due / the frame's start / the
  // frames of the last complete second, counting this one when `count`.
  bool (*FrameLimiter)(unsigned fps);
  DWORD (*TimeMark)();
  int (*CountFPS)(int count);
  // Direct3D present, paced; false when the device is lost.
  bool (*DDFlip)(int frameRate);
  // DirectDraw: restore lost surfaces and their pictures (always succeeds).
  void (*DDRestore)();
  // DirectDraw presents of the back buffer: in a window, after the vertical
  // blank when `waitVBlank`; full screen, a flip when `flip`, else a copy.
  void (*DDPresentWindow)(bool waitVBlank);
  void (*DDPresentFullScreen)(bool flip);
  // "FPS %2d" onto the back buffer at (576, 460) from the debug font sheet.
  void (*PrintFPS)(int fps);
  // Input record 0: poll the devices by the key configuration (custom or
  // standard); then direction repeat and one-shot buttons by a mask.
  void (*PollInput)();
  void (*InputRepeatTrigger)(int oneShotMask);
  // Leave states: fill the back buffer with a palette colour; empty the menu
  // cursor stack.
  void (*FillBackBuffer)(DWORD palNum);
  void (*ClearCursorStack)();
  // The TestMode setting (1 shows the frame rate).
  int (*TestMode)();
};

extern FrameServices g_FrameServices;
// The do-nothing table (the state before start-up fills it in).
FrameServices DefaultFrameServices();
