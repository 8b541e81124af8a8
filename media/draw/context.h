#pragma once
// The drawing layer's context, which every drawing file reads: the settings
// DDInit was given, the back end it opened (the 3-D context or the 2-D
// record, the device objects, the standard surfaces and the channel layouts),
// the records an SD is made of, the scoped pixel lock, and the 3-D scene and
// render-target bracket. It depends on no other file of the layer; opening
// and closing the back ends is device.h's.
//
// Everything here belongs to the thread that owns the frame (the main thread
// while it opens, closes or restores the back end and the drawing thread
// waits).
#include <string>

#include "platform/core/types.h"
#include "platform/gfx/d3d.h"
#include "platform/gfx/ddraw.h"

struct SurfaceDef;  // surface.h

// The memory one quad's vertices take: 4 vertices of XYZRHW | DIFFUSE | TEX1,
// 28 bytes each.
constexpr UINT kQuadVertexBytes = 4 * 28;

enum DTMEMORYTYPE {
  DTMEMORYTYPE_VIDEO_RT = 0,    // blank: render-target texture with a system copy; file: managed texture
  DTMEMORYTYPE_SYSTEM = 1,      // dynamic system-memory texture, drawn by the CPU path
  DTMEMORYTYPE_VIDEO_NORT = 2,  // treated as 0
};

// The 3-D record of an SD.
struct DT {
  int nSerial = 0;                        // from the context's texture counter; 0 = the back buffer
  D3DSurface* lpSurface = nullptr;        // level 0 of the texture, or the device back buffer
  D3DSurface* lpSystemSurface = nullptr;  // system-memory copy of a render target, for pixel access
  D3DVertexBuffer* lpVB = nullptr;        // the surface's quad
  D3DTexture* lpReserved = nullptr;       // a second resource slot that nothing fills
  D3DTexture* lpTexture = nullptr;
  D3DSurfaceDesc Desc;                               // level 0: real size and format
  DTMEMORYTYPE nMemoryType = DTMEMORYTYPE_VIDEO_RT;  // the type actually used
  int bTransmit = 0;                                 // drawn with the transparent colour keyed out
  int bRenderTarget = 0;
  BYTE* lpIndexImage = nullptr;  // palette-index image (nHeight rows of the lock pitch) or null
};

// The 2-D record of an SD.
struct DDRec {
  DDrawSurface* lpSurface = nullptr;
  BYTE* lpIndexImage = nullptr;
};

// One picture. Released by DDReleaseSD, never by its destructor; not copyable,
// since the records it points to have one owner.
struct SD {
  SD() = default;
  SD(const SD&) = delete;
  SD& operator=(const SD&) = delete;

  DT* lpDT = nullptr;
  DDRec* lpDDRec = nullptr;
  // "BackBuffer", "VirBackBuffer", "WorkSD", "OffScreen" (blank, 3-D),
  // "OffScreenFromFile" (file, 3-D); empty otherwise.
  char szSurfaceType[260] = {};
  int nWidth = 0, nHeight = 0;          // requested size (a file: the picture's size)
  int nRealWidth = 0, nRealHeight = 0;  // size of the texture made (2-D: the requested size)
  char szFileName[260] = {};            // picture path; "E" for a blank 3-D surface
  int nMemPlace = 0;                    // 0 video memory, 1 system memory (2-D)
  int nMirrorW = 0, nMirrorH = 0;       // mirrored cell size, 0 = none
  SD* lpLink = nullptr;                 // 3-D: the SD whose texture this one draws from
  int bLostContent = 0;                 // set by the recovery when a restore came back blank
};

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
  PixelFormat fmtCreated = PixelFormat::Unknown;  // back-buffer format after creation (display report)
  D3DCaps Caps;
  int bPow2 = 0, bSquareOnly = 0, bDynamicTextures = 0;
  int bVirBack = 0;
  SD* lpRestTarget = nullptr;  // set again as render target by every call that changes it
  int bVirCopy = 0;
  RGBTRIPLE rgbTransmit;    // transparent colour
  RGBTRIPLE rgbFileKey16;   // texture key at 16 bits (colour-table entry 0 of the palette file)
  DWORD dwTransmit_32 = 0;  // a transparent pixel at 32 bits
  DWORD dwKeyColor = 0;     // transparent colour as opaque ARGB; clear colour of new render targets
  WORD wTransmit_16 = 0;    // a transparent pixel at 16 bits
  WORD wKeyColor_16 = 0;    // transparent colour as a 16-bit pixel with the alpha bit set
  int bInScene = 0;
  DWORD dwVertexColor = 0;  // blit vertex colour (opaque white)
  DWORD dwColorOp = 0;      // stage-0 colour operation of blits (MODULATE)
  DWORD dwAlphaOp = 0;      // stage-0 alpha operation of blits (SELECTARG1; DISABLE during the virtual copy)
  int nTextureSerial = 0;   // next DT serial; starts at 1
  int nFontSerial = 0;      // next font serial; starts at 0
  std::string strFailText;  // box text when a texture cannot be created
};
extern DTCon* lpDTCon;

// The 2-D record: one while the 2-D back end is open (DDInfo), else none.
struct DDINFO {
  BYTE cbKeyBlue = 0, cbKeyGreen = 0, cbKeyRed = 0, cbReserved1 = 0;     // transparent colour at 32 bits
  BYTE cbKey8Blue = 0, cbKey8Green = 0, cbKey8Red = 0, cbReserved2 = 0;  // its 8-bit colour, at every depth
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

// True when the SD has pixels to draw with (its creation succeeded), after
// following a 3-D link.
bool DDHasSurface(const SD* lpSD);
// While the 3-D virtual back buffer is on, a pointer to g_BackBuffer becomes
// g_VirBackBuffer (true when replaced).
bool DDRedirectBackBuffer(SD** ppSD);
// 3-D: an SD with a link becomes its link.
void DDFollowLink(SD** ppSD);
void DDAdjustTextureSize(int* w, int* h);
// False (with a report line for each side) when a size exceeds the device.
bool DDCheckTextureSize(int w, int h);
// The blit fields of the 3-D context (no effect without it).
void DDSetDefaultVertexColor();
void DDSetDefaultColorOp();
void DDSetAlphaOp(DWORD op);
void DDSetDefaultAlphaOp();

// 3-D scene bracket; DDFlip ends the scene. False without a device.
bool DDBeginScene();
void DDEndScene();
// Makes a render-target SD the device's render target (index unused).
bool DDSetRenderTarget(int index, SD* lpSD);
// Makes the resting render target (lpRestTarget of the 3-D context) the
// device's render target again, as every call that changed it ends.
void DDBackToRestTarget();

// 2-D: locks the whole surface (the bits pointer is its memory). 3-D: not
// supported there: a debug line, true, and nothing locked (bits null).
bool DDLock(SD* lpSD, DDSurfaceDesc* desc, BYTE** bits, int nBpp);

// Scoped pixel access to one SD. Lock follows a 3-D link and the virtual back
// buffer; a 3-D render target is read into its system copy and written back
// when the guard unlocks (destructor or Unlock).
class SDLockGuard {
 public:
  SDLockGuard() = default;
  ~SDLockGuard() { Unlock(); }
  SDLockGuard(const SDLockGuard&) = delete;
  SDLockGuard& operator=(const SDLockGuard&) = delete;
  bool Lock(SD* lpSD);
  void Unlock();

  SD* m_lpSD = nullptr;     // null when nothing is locked
  BYTE* m_pBits = nullptr;  // first pixel
  int m_nPitch = 0;         // row length in pixels
  int m_nBpp = 32;
  int m_nBytesPerPixel = 4;
};
