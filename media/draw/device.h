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
#include <string>

#include "media/draw/surface.h"
#include "platform/core/types.h"
#include "platform/gfx/d3d.h"
#include "platform/gfx/ddraw.h"

// Bit position and maximum of each colour channel of a pixel format.
struct ChannelLayout {
  int nShiftR = 0, nShiftG = 0, nShiftB = 0, nShiftA = 0;
  int nMaxR = 0, nMaxG = 0, nMaxB = 0, nMaxA = 0;
};

// The settings DDInit was given.
struct DDConfig {
  int bD3D = 0;
  HWND hWnd = nullptr;
  int nWidth = 0, nHeight = 0;
  int nBpp = 0, nBytesPerPixel = 0;
  int nWindowMode = 0;  // 0 full screen
  int nBackBuffers = 0;
  int bVSync = 0;
  int nRefreshHz = 0, bRefresh = 0;
  SD* lpSDTable = nullptr;
  SurfaceDef* lpDefTable = nullptr;
  int nDefCount = 0;
  int bReady = 0;
};
extern DDConfig g_DDConfig;

struct RGBTRIPLE {
  BYTE rgbtBlue = 0, rgbtGreen = 0, rgbtRed = 0;
};

// The 3-D context: one while the 3-D back end is open (lpDTCon), else none.
struct DTCon {
  PixelFormat fmtBackBuffer = PixelFormat::Unknown;  // X8R8G8B8; 16 bits: R5G6B5 full screen, A1R5G5B5 in a window
  PixelFormat fmtTexture = PixelFormat::Unknown;     // A8R8G8B8, or A1R5G5B5 at 16 bits
  D3DPresentParams PresentParams;                    // as used for the device; reused by every Reset
  UINT nAdapter = 0;
  D3DDevType DeviceType = D3DDevType::Hal;
  PixelFormat fmtCreated = PixelFormat::Unknown;     // back-buffer format after creation (display report)
  D3DCaps Caps;
  int bPow2 = 0, bSquareOnly = 0, bDynamicTextures = 0;
  int bVirBack = 0;
  SD* lpRestTarget = nullptr;  // set again as render target by every call that changes it
  int bVirCopy = 0;
  RGBTRIPLE rgbTransmit;       // transparent colour
  RGBTRIPLE rgbFileKey16;      // texture key at 16 bits (colour-table entry 0 of the palette file)
  DWORD dwTransmit_32 = 0;     // a transparent pixel at 32 bits
  DWORD dwKeyColor = 0;        // transparent colour as opaque ARGB; clear colour of new render targets
  WORD wTransmit_16 = 0;       // a transparent pixel at 16 bits
  WORD wKeyColor_16 = 0;       // transparent colour as a 16-bit pixel with the alpha bit set
  int bInScene = 0;
  DWORD dwVertexColor = 0;     // blit vertex colour (opaque white)
  DWORD dwColorOp = 0;         // stage-0 colour operation of blits (MODULATE)
  DWORD dwAlphaOp = 0;         // stage-0 alpha operation of blits (SELECTARG1; DISABLE during the virtual copy)
  int nTextureSerial = 0;      // next DT serial; starts at 1
  int nFontSerial = 0;         // next font serial; starts at 0
  std::string strFailText;     // box text when a texture cannot be created
};
extern DTCon* lpDTCon;

// The 2-D record: one while the 2-D back end is open (DDInfo), else none.
struct DDINFO {
  BYTE cbKeyBlue = 0, cbKeyGreen = 0, cbKeyRed = 0, cbReserved1 = 0;      // transparent colour at 32 bits
  BYTE cbKey8Blue = 0, cbKey8Green = 0, cbKey8Red = 0, cbReserved2 = 0;   // its 8-bit colour, at every depth
  int nFontSerial = 0;
};
extern DDINFO* DDInfo;

// Layout of the texture format (3-D) or of the display (2-D above 8 bits);
// the 3-D back buffer's at 16 bits.
extern ChannelLayout g_PixelLayout;
extern ChannelLayout g_BackBufferLayout;

// Standard surfaces.
extern SD g_BackBuffer;     // the drawing target of every frame
extern SD g_VirBackBuffer;  // 3-D render target of back-buffer size
extern SD g_WorkSD;         // 3-D render target of back-buffer size (bound by the fill batch)
extern SD g_PrimarySD;      // 2-D primary surface
extern SD g_DDWorkSD;       // 2-D system-memory surface of screen size (the fades' snapshot)

extern D3DObject* g_lpD3D;
extern D3DDevice* lpDevice;
extern DDrawObject* g_lpDD;
extern DDrawPalette* g_lpDDPalette;
extern DDrawClipper* g_lpDDClipper;
extern RECT g_ClientRect;  // 2-D window: the client area (its origin is the window's)
extern int g_nDesktopBpp;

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
bool DDRedirectBackBuffer(SD** ppSD);
void DDCopyVirBackBuffer(SD* lpDst, SD* lpSrc);

// 3-D present: waits for the frame's due time (DDWaitFrame), ends the scene
// and presents. False only when the device is lost (a full-screen window is
// minimised first). True at once in 2-D mode.
bool DDFlip(int nFrameRate, int bShowFPS, SD* lpFontSheet);

// 3-D: an SD with a link becomes its link.
void DDFollowLink(SD** ppSD);
void DDAdjustTextureSize(int* w, int* h);
// False (with a report line for each side) when a size exceeds the device.
bool DDCheckTextureSize(int w, int h);
// 2-D: the channel layout of the primary surface (starts from zero).
void DDGetPixelFormat(ChannelLayout* out);
void DDSetDefaultState();
void DDSetDefaultVertexColor();
void DDSetDefaultColorOp();
void DDSetAlphaOp(DWORD op);
void DDSetDefaultAlphaOp();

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
