#pragma once
// The joystick snapshot, read the way the system reads winmm's joysticks.
//
// Pads are numbered 0..7 in the order they were plugged in; a pad unplugged
// leaves its number free for the next one. The main thread keeps each pad's
// state from the window system's events; any thread reads it.
#include "platform/core/types.h"

constexpr DWORD JOY_RETURNX = 0x01;
constexpr DWORD JOY_RETURNY = 0x02;
constexpr DWORD JOY_RETURNBUTTONS = 0x80;

constexpr UINT JOYERR_NOERROR = 0;
constexpr UINT JOYERR_PARMS = 165;
constexpr UINT JOYERR_UNPLUGGED = 167;

struct JOYINFOEX {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwXpos;
  DWORD dwYpos;
  DWORD dwZpos;
  DWORD dwRpos;
  DWORD dwUpos;
  DWORD dwVpos;
  DWORD dwButtons;
  DWORD dwButtonNumber;
  DWORD dwPOV;
  DWORD dwReserved1;
  DWORD dwReserved2;
};

static_assert(sizeof(JOYINFOEX) == 52, "the size callers put in dwSize");

// Pad `id`: JOYERR_NOERROR with X and Y in 0..65535 (the first stick's two
// axes, 32768 at rest) and dwButtons bit i for button i + 1 (buttons 1..32);
// the hat is not part of X and Y. JOYERR_UNPLUGGED for a free number,
// JOYERR_PARMS for an id outside 0..7, a null info or a dwSize other than 52.
// Any thread.
UINT joyGetPosEx(UINT id, JOYINFOEX* info);
