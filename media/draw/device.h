#pragma once
// The drawing device: DDInit opens one back end (the software 3-D device, or
// the 2-D surfaces full screen or in a window), DDUnInit closes it, DDFlip
// presents a 3-D frame, and the frame-timing helpers pace the frames.
//
// Presenting hands a copy of the finished back buffer to the main thread and
// returns at once; the back buffer keeps its content. Frames are paced by the
// timer on the drawing thread in every mode (FrameLimiter, DDWaitFrame);
// VSync only asks the presenter for tear-free output.
//
// DDInit and DDUnInit run on the main thread; DDFlip and the timing helpers
// on the thread that owns the frame (game thread, or the event thread while
// it runs a page). The timing helpers keep their state in statics.
#include "media/draw/context.h"
#include "media/draw/surface.h"
#include "platform/core/types.h"

// Opens the back end. With bD3D the 3-D set-up (false on failure: the caller
// calls DDUnInit and tries the 2-D back end); otherwise the 2-D set-up, full
// screen for nWindowMode 0. The 3-D window back buffer is nWidth x nHeight.
bool DDInit(int bD3D, HWND hWnd, int nWidth, int nHeight, int nBpp, int bVSync, int nWindowMode, int nBackBuffers,
            int nRefreshHz, int bRefresh, SD* lpSDTable, SurfaceDef* lpDefTable, int nDefCount, int);
// Closes whatever is open; safe when nothing is.
void DDUnInit();
// Writes the names of the 2-D set-up results to the debug log; false for
// every error code (0, 8 and 9 are none).
bool DDInitErrName(int code);

void DDSetVirBackBuffer(int bOn);
void DDCopyVirBackBuffer(SD* lpDst, SD* lpSrc);

// 3-D present: waits for the frame's due time (DDWaitFrame), ends the scene
// and presents. False only when the device is lost (a full-screen window is
// minimised first). True at once in 2-D mode.
bool DDFlip(int nFrameRate, int bShowFPS, SD* lpFontSheet);

// 2-D: the channel layout of the primary surface (starts from zero).
void DDGetPixelFormat(ChannelLayout* out);
void DDSetDefaultState();

// Frame timing, in timeGetTime milliseconds, compared across the counter's
// wrap.
DWORD TimeMark();
DWORD TimeElapsed(int bUpdate);
int CountFPS(int bCount);
// True when the next frame of nFps is due (always for 0); then the next is
// due 1000 / nFps ms later.
bool FrameLimiter(unsigned nFps);
// 3-D: true when frame n of the current second is due at base + n * 1000 /
// nFps; the base moves on by 1000 ms each second, and to the present time
// when the frames have fallen more than one frame behind. True at once in 2-D
// mode or for 0.
bool DDWaitFrame(unsigned nFps, int bShowFPS, SD* lpFontSheet);
// Tests: forgets the timing state (the next calls are "first" calls again).
void DDResetFrameTiming();
