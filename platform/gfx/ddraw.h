#pragma once
// The software 2-D surfaces: what the drawing layer needs of DirectDraw 7,
// drawn by the CPU into memory.
//
// Every surface has the display's pixel format: 8-bit palette indexes, 16-bit
// R5G6B5 (X1R5G5B5 as a test option) or 32-bit X8R8G8B8. The display is the
// mode set in exclusive (full-screen) cooperation, else the desktop (its depth
// from the presenter). BltFast copies without clipping or stretching and
// fails for a rectangle outside either surface; Blt fills or copies with
// stretching (nearest pixel centre: destination column j of a w-wide copy of
// sw source columns reads column sx + floor((2j + 1) * sw / (2w))), also
// without clipping, and refuses a mirrored (negative) rectangle. A source
// colour key skips source pixels equal to the key (32 bits: red, green and
// blue compared; byte 3 is always 0 in this layer). A copy between overlapping
// parts of one surface reads the source as it was before the copy.
//
// The primary surface is the screen. Full screen it carries a chain of back
// buffers; Flip shows the first back buffer, which keeps its content. In a
// window (a clipper set to the window) the primary is the client area, and a
// Blt onto it takes the destination rectangle's size at the client's origin,
// whatever its screen position. Every change of the primary is handed to the
// presenter at once, converted through the attached palette at 8 bits.
//
// Reference counts as in the 3-D device. Releasing the object returns how many
// of its surfaces, palettes and clippers are still alive (a leak). One object
// and its surfaces are used by one thread at a time.
#include <cstdint>
#include <vector>

#include "platform/core/types.h"
#include "platform/gfx/pixel.h"

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = -0x6001;
constexpr HRESULT DDERR_INVALIDPARAMS = -0x6002;
constexpr HRESULT DDERR_INVALIDRECT = -0x6003;
constexpr HRESULT DDERR_OUTOFMEMORY = -0x6004;
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = -0x6005;
constexpr HRESULT DDERR_SURFACELOST = -0x6006;
constexpr HRESULT DDERR_SURFACEBUSY = -0x6007;
constexpr HRESULT DDERR_NOTLOCKED = -0x6008;
constexpr HRESULT DDERR_INVALIDMODE = -0x6009;
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = -0x600A;
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = -0x600B;
constexpr HRESULT DDERR_NOTFOUND = -0x600C;

// Surface capabilities.
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// Blt, BltFast and Flip flags.
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_KEYSRC = 0x8000;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x0;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr DWORD DDBLTFAST_WAIT = 0x10;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
constexpr DWORD DDCKEY_SRCBLT = 0x8;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;

struct DDPixelFormat {
  int bitCount = 0;
  DWORD rMask = 0, gMask = 0, bMask = 0;
};

// The description of a surface to create, and what a lock returns.
struct DDSurfaceDesc {
  DWORD dwSize = 124;
  DWORD caps = 0;
  int width = 0;  // offscreen surfaces only; the primary is the display's size
  int height = 0;
  int backBufferCount = 0;
  // Filled by Lock:
  int pitch = 0;  // bytes; rows run top-down
  void* lpSurface = nullptr;
  DDPixelFormat pixelFormat;
};

struct DDColorKey {
  DWORD low = 0, high = 0;
};

struct DDBltFx {
  DWORD dwSize = 100;
  DWORD fillColor = 0;  // a pixel value of the display format
};

class DDrawObject;
class DDrawPalette;
class DDrawClipper;

// What the object makes: counted, and counted by the object until released.
class DDrawChild {
 public:
  DDrawChild(const DDrawChild&) = delete;
  DDrawChild& operator=(const DDrawChild&) = delete;
  int AddRef();
  // Returns the references left; 0 means it is gone.
  int Release();

 protected:
  explicit DDrawChild(DDrawObject* dd);
  virtual ~DDrawChild();
  DDrawObject* dd_;
  int refs_ = 1;
};

class DDrawSurface : public DDrawChild {
 public:
  // The whole surface only (rect must be null). DDERR_SURFACELOST while lost,
  // DDERR_SURFACEBUSY while already locked.
  HRESULT Lock(const RECT* rect, DDSurfaceDesc* desc, DWORD flags, void* reserved);
  HRESULT Unlock(const RECT* rect);
  HRESULT Blt(const RECT* dst, DDrawSurface* src, const RECT* srcRect, DWORD flags, const DDBltFx* fx);
  HRESULT BltFast(int x, int y, DDrawSurface* src, const RECT* srcRect, DWORD flags);
  HRESULT SetColorKey(DWORD flags, const DDColorKey* key);
  HRESULT GetPixelFormat(DDPixelFormat* out) const;
  HRESULT SetPalette(DDrawPalette* palette);
  HRESULT SetClipper(DDrawClipper* clipper);
  // The first back buffer of a primary chain, with a reference.
  HRESULT GetAttachedSurface(DWORD caps, DDrawSurface** out);
  HRESULT Flip(DDrawSurface* target, DWORD flags);
  // DD_OK, or DDERR_SURFACELOST after a loss until Restore.
  HRESULT IsLost() const;
  // Gives the memory back (cleared to 0). A primary restores its chain.
  HRESULT Restore();

  // Direct access for the software layer.
  uint8_t* Bits() { return bits_.data(); }
  int Pitch() const { return pitch_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  bool InSystemMemory() const { return system_; }

 private:
  DDrawSurface(DDrawObject* dd, int w, int h, PixelFormat format, bool system, bool primary);
  ~DDrawSurface();
  void Present();
  bool Inside(const RECT& r) const;

  int width_, height_;
  PixelFormat format_;
  bool system_, primary_;
  bool lost_ = false, locked_ = false;
  bool hasKey_ = false;
  DWORD key_ = 0;
  int pitch_;
  std::vector<uint8_t> bits_;
  DDrawPalette* palette_ = nullptr;
  DDrawClipper* clipper_ = nullptr;
  DDrawSurface* back_ = nullptr;   // a primary's first back buffer (owned reference)
  DDrawSurface* owner_ = nullptr;  // a back buffer's primary
  friend class DDrawObject;
};

class DDrawPalette : public DDrawChild {
 public:
  HRESULT SetEntries(DWORD flags, int first, int count, const PALETTEENTRY* entries);
  HRESULT GetEntries(DWORD flags, int first, int count, PALETTEENTRY* entries) const;
  const PALETTEENTRY* Entries() const { return entries_; }

 private:
  explicit DDrawPalette(DDrawObject* dd) : DDrawChild(dd) {}
  PALETTEENTRY entries_[256] = {};
  friend class DDrawObject;
};

class DDrawClipper : public DDrawChild {
 public:
  HRESULT SetHWnd(DWORD flags, HWND window);

 private:
  explicit DDrawClipper(DDrawObject* dd) : DDrawChild(dd) {}
  HWND window_ = nullptr;
  friend class DDrawObject;
};

class DDrawObject {
 public:
  DDrawObject(const DDrawObject&) = delete;
  DDrawObject& operator=(const DDrawObject&) = delete;
  // Returns the references left: the object's own plus every surface,
  // palette and clipper not yet released.
  int Release();

  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  // 8, 16 or 32 bits (else DDERR_INVALIDMODE); exclusive mode only. The
  // refresh rate is recorded, never applied.
  HRESULT SetDisplayMode(int width, int height, int bpp, int refreshHz, DWORD flags);
  HRESULT RestoreDisplayMode();
  HRESULT CreateSurface(const DDSurfaceDesc& desc, DDrawSurface** out);
  HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, DDrawPalette** out);
  HRESULT CreateClipper(DWORD flags, DDrawClipper** out);
  HRESULT GetMonitorFrequency(DWORD* hz) const;
  HRESULT GetAvailableVidMem(DWORD* total, DWORD* free) const;
  // Frames are paced by the timer; this returns at once.
  HRESULT WaitForVerticalBlank(DWORD flags, void* event);
  HRESULT FlipToGDISurface();

  // The pixel format every surface of the object takes now.
  PixelFormat DisplayFormat() const;
  // Test switch: every video-memory surface and the primary chain are lost.
  void SimulateLoss();

 private:
  DDrawObject() = default;
  ~DDrawObject() = default;
  void Unregister(const void* child);
  int refs_ = 1;
  bool exclusive_ = false;
  bool modeSet_ = false;
  int modeW_ = 640, modeH_ = 480, modeBpp_ = 32, modeHz_ = 0;
  DDrawSurface* primary_ = nullptr;
  std::vector<const void*> children_;
  std::vector<DDrawSurface*> surfaces_;
  friend HRESULT DirectDrawCreateEx(DDrawObject** out);
  friend class DDrawChild;
  friend class DDrawSurface;
};

HRESULT DirectDrawCreateEx(DDrawObject** out);

// Test switches (any thread; they apply to later calls).
enum class DDFault : uint8_t {
  CreateObject,  // DirectDrawCreateEx
  CooperativeLevel,
  DisplayMode,         // SetDisplayMode with any refresh rate
  DisplayModeRefresh,  // SetDisplayMode with a refresh rate other than 0
  CreatePrimary,
  VideoSurface,   // an offscreen surface in video memory (out of video memory)
  SystemSurface,  // an offscreen surface in system memory (out of memory)
  AttachedSurface,
  CreatePalette,
  SetPalette,
  CreateClipper,
  ClipperHWnd,
  SetClipper,
  Count
};
void DDSetFault(DDFault fault, int count);
void DDClearFaults();
// The 16-bit display format (R5G6B5 unless a test asks for X1R5G5B5).
void DDSetDisplayFormat16(PixelFormat format);
void DDSetMonitorFrequency(DWORD hz);
