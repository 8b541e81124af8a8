/*
 * Emulates the DirectDraw objects in main memory: each surface is a plain pixel array, and copies,
 * fills and colour keys run on the CPU. A DDrawObject holds the display mode and makes the
 * surfaces, palettes and clippers, which register with it and keep it alive until the last of them
 * is gone. Pixels written to the primary surface reach the screen through Present, which Unlock,
 * Blt, BltFast and Flip call once they have succeeded on it. SimulateLoss marks the surfaces
 * outside system memory as lost, and they then refuse locks and copies until Restore. Tests can
 * make chosen calls fail and can change the 16-bit format or the monitor rate.
 */
#include "platform/gfx/ddraw.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gfx/fault_switch.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/raster.h"

namespace {

constexpr int kMaxSide = 16384;
// Limits the area as well as the sides of an ordinary surface: 16384 x 1024 is just allowed, 16384
// x 1025 is not.
constexpr int64_t kMaxPixels = 16 * 1024 * 1024;

// The tests' switches, the file's only state: set from the test thread and
// read by whichever thread opens the surfaces.
struct Switches {
  FaultSwitches<DDFault, static_cast<int>(DDFault::Count)> faults;
  std::mutex lock;
  PixelFormat format16 = PixelFormat::R5G6B5;  // guarded by lock
  DWORD monitorHz = 60;                        // guarded by lock
};

// A function-local static is built on first use, once even if several threads arrive together, so
// the switches work whatever the order of static initialisation.
Switches& TestSwitches() {
  static Switches s;
  return s;
}

bool TakeFault(DDFault f) { return TestSwitches().faults.Take(f); }

// Unknown is the answer for any other depth, 24 included; SetDisplayMode and CreateSurface turn it
// into DDERR_INVALIDMODE. The 16-bit layout is read afresh on each call, so a change of the switch
// affects later surfaces only.
PixelFormat FormatForBpp(int bpp) {
  switch (bpp) {
    case 8: return PixelFormat::P8;
    case 16: {
      std::lock_guard<std::mutex> hold(TestSwitches().lock);
      return TestSwitches().format16;
    }
    case 32: return PixelFormat::X8R8G8B8;
    default: return PixelFormat::Unknown;
  }
}

// Source column of each destination column of a stretch (pixel centres).
void StretchMap(std::vector<int>& map, int src0, int srcLen, int dstLen) {
  // Column j takes the source column under its centre, floor((2j + 1) * srcLen / (2 * dstLen)).
  // Shrinking 4 columns to 2 picks 1 and 3; widening 2 to 4 picks 0, 0, 1, 1. As 2j + 1 is less
  // than 2 * dstLen, the result stays below src0 + srcLen. The 64-bit product keeps large sizes
  // from overflowing.
  map.resize(dstLen);
  for (int j = 0; j < dstLen; ++j) {
    map[j] = src0 + static_cast<int>((2 * static_cast<int64_t>(j) + 1) * srcLen / (2 * static_cast<int64_t>(dstLen)));
  }
}

// Copies n pixels and leaves the destination as it was where the source equals the key. For 32-bit
// pixels the key and the mask cover only the low 24 bits, because the top byte of X8R8G8B8 carries
// no colour.
void KeyedRow(uint8_t* d, const uint8_t* s, int n, int bytes, DWORD key) {
  switch (bytes) {
    case 1: RowCopyKeyed8(d, s, n, static_cast<uint8_t>(key)); break;
    case 2:
      RowCopyKeyed16(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s), n,
                     static_cast<uint16_t>(key));
      break;
    default:
      RowCopyKeyed32(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s), n, key & 0xFFFFFFu,
                     0xFFFFFFu);
      break;
  }
}

// A keyed copy of a w x h rectangle; pitches in bytes.
void KeyedRect(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, int bytes, DWORD key) {
  switch (bytes) {
    case 1: RectCopyKeyed8(d, dPitch, s, sPitch, w, h, static_cast<uint8_t>(key)); break;
    case 2:
      // The 16- and 32-bit routines count pitches in pixels, hence the divisions. They are exact
      // because a surface's pitch is its width times the pixel size, with no padding.
      RectCopyKeyed16(reinterpret_cast<uint16_t*>(d), dPitch / 2, reinterpret_cast<const uint16_t*>(s), sPitch / 2, w,
                      h, static_cast<uint16_t>(key));
      break;
    default:
      RectCopyKeyed32(reinterpret_cast<uint32_t*>(d), dPitch / 4, reinterpret_cast<const uint32_t*>(s), sPitch / 4, w,
                      h, key & 0xFFFFFFu, 0xFFFFFFu);
      break;
  }
}

}  // namespace

// ---- surfaces ----

DDrawSurface::DDrawSurface(DDrawObject* dd, int w, int h, PixelFormat format, bool system, bool primary)
    : DDrawChild(dd), width_(w), height_(h), format_(format), system_(system), primary_(primary) {
  // Rows are packed without padding: 640 pixels of 16 bits give a pitch of 1280 bytes. KeyedRect
  // relies on this when it turns pitches into pixels.
  pitch_ = w * PixelFormatBytes(format);
  bits_.assign(static_cast<size_t>(pitch_) * h, 0);
  dd_->surfaces_.push_back(this);
}

// Runs before the base destructor, which may delete the DDrawObject through Unregister. The
// releases and the use of dd_ here are therefore still valid: this surface is in children_ until
// the base part runs.
DDrawSurface::~DDrawSurface() {
  if (palette_) palette_->Release();
  if (clipper_) clipper_->Release();
  if (back_) {
    // A caller may still hold a reference from GetAttachedSurface, so the back buffer can outlive
    // the primary; its link back must not dangle.
    back_->owner_ = nullptr;
    back_->Release();
  }
  if (dd_) {
    if (dd_->primary_ == this) dd_->primary_ = nullptr;
    auto& v = dd_->surfaces_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

// The object's list holds plain pointers and no references. A child is on it from construction to
// destruction, and that is what keeps the object alive.
DDrawChild::DDrawChild(DDrawObject* dd) : dd_(dd) { dd_->children_.push_back(this); }

DDrawChild::~DDrawChild() {
  if (dd_) dd_->Unregister(this);
}

int DDrawChild::AddRef() { return ++refs_; }

int DDrawChild::Release() {
  // The count is kept in a local because refs_ no longer exists after the delete.
  int left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Right and bottom are exclusive. Empty and reversed rectangles fail too, so the copy code can
// divide by the width and height.
bool DDrawSurface::Inside(const RECT& r) const {
  return r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_ && r.left < r.right && r.top < r.bottom;
}

// Only the whole surface can be locked. The caller gets the surface's own memory, not a copy, and
// must step between rows by desc->pitch. Until Unlock, a second Lock and any Blt or BltFast onto
// this surface return DDERR_SURFACEBUSY.
HRESULT DDrawSurface::Lock(const RECT* rect, DDSurfaceDesc* desc, DWORD, void*) {
  if (rect || !desc) return DDERR_INVALIDPARAMS;
  if (lost_) return DDERR_SURFACELOST;
  if (locked_) return DDERR_SURFACEBUSY;
  locked_ = true;
  desc->width = width_;
  desc->height = height_;
  desc->pitch = pitch_;
  desc->lpSurface = bits_.data();
  GetPixelFormat(&desc->pixelFormat);
  return DD_OK;
}

HRESULT DDrawSurface::Unlock(const RECT*) {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  if (primary_) Present();
  return DD_OK;
}

HRESULT DDrawSurface::Blt(const RECT* dst, DDrawSurface* src, const RECT* srcRect, DWORD flags, const DDBltFx* fx) {
  RECT d = dst ? *dst : RECT{0, 0, width_, height_};
  // On a primary with a clipper only the size of the given rectangle counts; its position is
  // dropped. {100, 50, 740, 530} becomes {0, 0, 640, 480}, so a window's place on the desktop does
  // not shift the picture in the surface.
  if (primary_ && clipper_ && dst) d = RECT{0, 0, dst->right - dst->left, dst->bottom - dst->top};
  if (lost_) return DDERR_SURFACELOST;
  if (locked_) return DDERR_SURFACEBUSY;
  if (!Inside(d)) return DDERR_INVALIDRECT;
  const int bytes = PixelFormatBytes(format_);
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    for (int y = d.top; y < d.bottom; ++y) {
      uint8_t* row = bits_.data() + static_cast<size_t>(y) * pitch_;
      switch (bytes) {
        case 1: RowFill8(row + d.left, dw, static_cast<uint8_t>(fx->fillColor)); break;
        case 2: RowFill16(reinterpret_cast<uint16_t*>(row) + d.left, dw, static_cast<uint16_t>(fx->fillColor)); break;
        default: RowFill32(reinterpret_cast<uint32_t*>(row) + d.left, dw, fx->fillColor); break;
      }
    }
    if (primary_) Present();
    return DD_OK;
  }
  if (!src) return DDERR_INVALIDPARAMS;
  if (src->lost_) return DDERR_SURFACELOST;
  if (src->format_ != format_) return DDERR_INVALIDPARAMS;
  RECT s = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
  if (!src->Inside(s)) return DDERR_INVALIDRECT;
  const int sw = s.right - s.left, sh = s.bottom - s.top;
  // The key applies only when the caller asks for it and the source has one; otherwise the copy is
  // a plain one.
  const bool keyed = (flags & DDBLT_KEYSRC) && src->hasKey_;
  // An overlapping copy within one surface reads a copy of the source.
  std::vector<uint8_t> temp;
  const uint8_t* sbits = src->bits_.data();
  if (src == this) {
    // Rows are written from the top down, so moving a block one row down in place would read rows
    // already overwritten and repeat the first one throughout.
    temp = bits_;
    sbits = temp.data();
  }
  // Kept per thread so that repeated calls reuse the memory, while threads copying at the same
  // time do not share a buffer.
  thread_local std::vector<int> cols;
  thread_local std::vector<uint8_t> rowBuf;
  StretchMap(cols, s.left, sw, dw);
  rowBuf.resize(static_cast<size_t>(dw) * bytes);
  for (int y = 0; y < dh; ++y) {
    // The same centre rule as StretchMap, for rows: 480 rows drawn into 240 read rows 1, 3, 5 and
    // so on up to 479.
    const int sy = s.top + static_cast<int>((2 * static_cast<int64_t>(y) + 1) * sh / (2 * static_cast<int64_t>(dh)));
    const uint8_t* srow = sbits + static_cast<size_t>(sy) * src->pitch_;
    uint8_t* drow = bits_.data() + static_cast<size_t>(d.top + y) * pitch_ + static_cast<size_t>(d.left) * bytes;
    const uint8_t* span;
    if (sw == dw) {
      span = srow + static_cast<size_t>(s.left) * bytes;
    } else {
      // The row is stretched first and compared with the key afterwards. Sampling picks whole
      // pixels and never mixes them, so key pixels still match exactly.
      for (int j = 0; j < dw; ++j) std::memcpy(&rowBuf[static_cast<size_t>(j) * bytes], srow + cols[j] * bytes, bytes);
      span = rowBuf.data();
    }
    if (keyed) {
      KeyedRow(drow, span, dw, bytes, src->key_);
    } else {
      std::memmove(drow, span, static_cast<size_t>(dw) * bytes);
    }
  }
  if (primary_) Present();
  return DD_OK;
}

// Copies at the original size to (x, y). Nothing is clipped: if the source rectangle does not fit
// entirely in the destination, the call fails and draws nothing.
HRESULT DDrawSurface::BltFast(int x, int y, DDrawSurface* src, const RECT* srcRect, DWORD flags) {
  if (!src) return DDERR_INVALIDPARAMS;
  if (lost_ || src->lost_) return DDERR_SURFACELOST;
  if (locked_) return DDERR_SURFACEBUSY;
  if (src->format_ != format_) return DDERR_INVALIDPARAMS;
  RECT s = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
  if (!src->Inside(s)) return DDERR_INVALIDRECT;
  const int w = s.right - s.left, h = s.bottom - s.top;
  if (!Inside(RECT{x, y, x + w, y + h})) return DDERR_INVALIDRECT;
  const int bytes = PixelFormatBytes(format_);
  const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src->hasKey_;
  std::vector<uint8_t> temp;
  const uint8_t* sbits = src->bits_.data();
  if (src == this) {
    temp = bits_;
    sbits = temp.data();
  }
  const uint8_t* sfirst = sbits + static_cast<size_t>(s.top) * src->pitch_ + static_cast<size_t>(s.left) * bytes;
  uint8_t* dfirst = bits_.data() + static_cast<size_t>(y) * pitch_ + static_cast<size_t>(x) * bytes;
  if (keyed) {
    KeyedRect(dfirst, pitch_, sfirst, src->pitch_, w, h, bytes, src->key_);
  } else {
    for (int i = 0; i < h; ++i) {
      std::memcpy(dfirst + static_cast<size_t>(i) * pitch_, sfirst + static_cast<size_t>(i) * src->pitch_,
                  static_cast<size_t>(w) * bytes);
    }
  }
  if (primary_) Present();
  return DD_OK;
}

HRESULT DDrawSurface::SetColorKey(DWORD flags, const DDColorKey* key) {
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
  if (!key) {
    hasKey_ = false;
    return DD_OK;
  }
  hasKey_ = true;
  // Only the low end of the key range is used, so the key is a single pixel value in the surface's
  // own format. A null key turns keying off.
  key_ = key->low;
  return DD_OK;
}

HRESULT DDrawSurface::GetPixelFormat(DDPixelFormat* out) const {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = DDPixelFormat();
  out->bitCount = PixelFormatBits(format_);
  if (format_ != PixelFormat::P8) {
    PixelChannels c = PixelFormatChannels(format_);
    // The mask is the channel's largest value moved to its place: 5 bits of red at shift 11 give
    // 31 << 11 = 0xF800. Palettised surfaces skip this and keep the default masks.
    out->rMask = c.maxR << c.shiftR;
    out->gMask = c.maxG << c.shiftG;
    out->bMask = c.maxB << c.shiftB;
  }
  return DD_OK;
}

HRESULT DDrawSurface::SetPalette(DDrawPalette* palette) {
  if (TakeFault(DDFault::SetPalette)) return DDERR_GENERIC;
  // The new palette is referenced before the old one is released. In the other order, setting the
  // same palette again could destroy it while it is still needed. SetClipper follows the same
  // order.
  if (palette) palette->AddRef();
  if (palette_) palette_->Release();
  palette_ = palette;
  return DD_OK;
}

HRESULT DDrawSurface::SetClipper(DDrawClipper* clipper) {
  if (TakeFault(DDFault::SetClipper)) return DDERR_GENERIC;
  if (clipper) clipper->AddRef();
  if (clipper_) clipper_->Release();
  clipper_ = clipper;
  return DD_OK;
}

HRESULT DDrawSurface::GetAttachedSurface(DWORD caps, DDrawSurface** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!(caps & DDSCAPS_BACKBUFFER) || !back_) return DDERR_NOTFOUND;
  if (TakeFault(DDFault::AttachedSurface)) return DDERR_NOTFOUND;
  // The caller receives a reference of its own and must release it; the primary keeps the one it
  // got at creation.
  back_->AddRef();
  *out = back_;
  return DD_OK;
}

HRESULT DDrawSurface::Flip(DDrawSurface*, DWORD) {
  if (!primary_ || !back_) return DDERR_INVALIDPARAMS;
  if (lost_ || back_->lost_) return DDERR_SURFACELOST;
  // The back buffer keeps its content: the frame is copied, not swapped.
  bits_ = back_->bits_;
  Present();
  return DD_OK;
}

HRESULT DDrawSurface::IsLost() const { return lost_ ? DDERR_SURFACELOST : DD_OK; }

HRESULT DDrawSurface::Restore() {
  // A surface that was lost comes back filled with zeros and must be drawn again; one that was not
  // lost keeps its pixels. Restoring the primary restores its back buffer as well.
  if (lost_) std::fill(bits_.begin(), bits_.end(), 0);
  lost_ = false;
  if (back_) back_->Restore();
  return DD_OK;
}

// Palettised pixels travel with a table of 0x00RRGGBB colours built from the current palette on
// each call: red 255, green 128, blue 0 gives 0xFF8000. Without a palette every entry is black.
void DDrawSurface::Present() {
  uint32_t pal[256];
  const uint32_t* p = nullptr;
  if (format_ == PixelFormat::P8) {
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = palette_ ? palette_->Entries()[i] : PALETTEENTRY{0, 0, 0, 0};
      pal[i] = static_cast<uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue;
    }
    p = pal;
  }
  PresenterSubmit(bits_.data(), pitch_, width_, height_, format_, p);
}

// ---- palettes and clippers ----

HRESULT DDrawPalette::SetEntries(DWORD, int first, int count, const PALETTEENTRY* entries) {
  // The range must end within the 256 entries: first 250 with count 6 passes, count 7 is refused.
  // A count of 0 is accepted and changes nothing.
  if (!entries || first < 0 || count < 0 || first + count > 256) return DDERR_INVALIDPARAMS;
  std::memcpy(entries_ + first, entries, sizeof(PALETTEENTRY) * count);
  return DD_OK;
}

HRESULT DDrawPalette::GetEntries(DWORD, int first, int count, PALETTEENTRY* entries) const {
  if (!entries || first < 0 || count < 0 || first + count > 256) return DDERR_INVALIDPARAMS;
  std::memcpy(entries, entries_ + first, sizeof(PALETTEENTRY) * count);
  return DD_OK;
}

HRESULT DDrawClipper::SetHWnd(DWORD, HWND window) {
  if (TakeFault(DDFault::ClipperHWnd)) return DDERR_GENERIC;
  window_ = window;
  return DD_OK;
}

// ---- the object ----

HRESULT DirectDrawCreateEx(DDrawObject** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (TakeFault(DDFault::CreateObject)) return DDERR_GENERIC;
  *out = new DDrawObject();
  return DD_OK;
}

// Called from the child's base destructor, so the pointer serves only for comparison. If the
// caller has already given up the object, the last child to go deletes it here, and nothing may
// touch the object afterwards.
void DDrawObject::Unregister(const void* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
  if (refs_ == 0 && children_.empty()) delete this;
}

int DDrawObject::Release() {
  if (refs_ > 0) --refs_;
  // Living children count as references. With one surface left, the final Release returns 1 and
  // the object stays until Unregister removes that surface.
  int left = refs_ + static_cast<int>(children_.size());
  if (left == 0) delete this;
  return left;
}

HRESULT DDrawObject::SetCooperativeLevel(HWND, DWORD flags) {
  if (TakeFault(DDFault::CooperativeLevel)) return DDERR_GENERIC;
  exclusive_ = (flags & DDSCL_EXCLUSIVE) != 0;
  // A display mode belongs to exclusive use; giving that up returns the object to the desktop's
  // depth and the 640 x 480 default.
  if (!exclusive_) modeSet_ = false;
  return DD_OK;
}

HRESULT DDrawObject::SetDisplayMode(int width, int height, int bpp, int refreshHz, DWORD) {
  if (TakeFault(DDFault::DisplayMode)) return DDERR_GENERIC;
  // This switch is consulted only when a refresh rate is asked for, so a test can fail that
  // request and let a retry with rate 0 succeed.
  if (refreshHz != 0 && TakeFault(DDFault::DisplayModeRefresh)) return DDERR_INVALIDMODE;
  if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
  if (FormatForBpp(bpp) == PixelFormat::Unknown || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return DDERR_INVALIDMODE;
  }
  modeSet_ = true;
  modeW_ = width;
  modeH_ = height;
  modeBpp_ = bpp;
  modeHz_ = refreshHz;
  return DD_OK;
}

HRESULT DDrawObject::RestoreDisplayMode() {
  modeSet_ = false;
  return DD_OK;
}

// Every new surface takes this format, offscreen ones included. Surfaces made before a change of
// depth keep their old one, and copies between the two fail with DDERR_INVALIDPARAMS.
PixelFormat DDrawObject::DisplayFormat() const { return FormatForBpp(modeSet_ ? modeBpp_ : PresenterDesktopBpp()); }

HRESULT DDrawObject::CreateSurface(const DDSurfaceDesc& desc, DDrawSurface** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  const PixelFormat f = DisplayFormat();
  if (f == PixelFormat::Unknown) return DDERR_INVALIDMODE;
  if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
    // There is one primary per object at a time; its destructor clears primary_, after which
    // another can be created.
    if (primary_) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    if (TakeFault(DDFault::CreatePrimary)) return DDERR_OUTOFVIDEOMEMORY;
    const int w = modeSet_ ? modeW_ : 640, h = modeSet_ ? modeH_ : 480;
    auto* p = new DDrawSurface(this, w, h, f, false, true);
    if ((desc.caps & DDSCAPS_FLIP) && desc.backBufferCount > 0) {
      // The back buffer gets the primary's size and format, which lets Flip copy the whole pixel
      // array at once. At most one is made, whatever backBufferCount says.
      p->back_ = new DDrawSurface(this, w, h, f, false, false);
      p->back_->owner_ = p;
    }
    primary_ = p;
    *out = p;
    return DD_OK;
  }
  const int w = desc.width, h = desc.height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<int64_t>(w) * h > kMaxPixels) {
    return DDERR_INVALIDPARAMS;
  }
  const bool system = (desc.caps & DDSCAPS_SYSTEMMEMORY) != 0;
  // Only the switch for the requested kind of memory is consulted, so a fault set for video
  // surfaces is not used up by a system-memory one.
  if (system ? TakeFault(DDFault::SystemSurface) : TakeFault(DDFault::VideoSurface)) {
    return system ? DDERR_OUTOFMEMORY : DDERR_OUTOFVIDEOMEMORY;
  }
  *out = new DDrawSurface(this, w, h, f, system, false);
  return DD_OK;
}

HRESULT DDrawObject::CreatePalette(DWORD, const PALETTEENTRY* entries, DDrawPalette** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (TakeFault(DDFault::CreatePalette)) return DDERR_GENERIC;
  auto* p = new DDrawPalette(this);
  // The whole table is copied, so a caller that passes entries must supply all of them.
  if (entries) std::memcpy(p->entries_, entries, sizeof(p->entries_));
  *out = p;
  return DD_OK;
}

HRESULT DDrawObject::CreateClipper(DWORD, DDrawClipper** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (TakeFault(DDFault::CreateClipper)) return DDERR_GENERIC;
  auto* c = new DDrawClipper(this);
  *out = c;
  return DD_OK;
}

HRESULT DDrawObject::GetMonitorFrequency(DWORD* hz) const {
  if (!hz) return DDERR_INVALIDPARAMS;
  std::lock_guard<std::mutex> hold(TestSwitches().lock);
  *hz = TestSwitches().monitorHz;
  return DD_OK;
}

HRESULT DDrawObject::GetAvailableVidMem(DWORD* total, DWORD* free) const {
  // Surfaces live in main memory: report a generous fixed amount.
  if (total) *total = 256u * 1024 * 1024;
  if (free) *free = 256u * 1024 * 1024;
  return DD_OK;
}

// Returns at once, so a loop that calls it is not slowed to the monitor's rate.
HRESULT DDrawObject::WaitForVerticalBlank(DWORD, void*) { return DD_OK; }

HRESULT DDrawObject::FlipToGDISurface() { return DD_OK; }

void DDrawObject::SimulateLoss() {
  for (DDrawSurface* s : surfaces_) {
    // Only the flag changes here; the pixels are cleared later, in Restore. System-memory surfaces
    // are left alone and keep their content.
    if (!s->system_) s->lost_ = true;
  }
}

void DDSetFault(DDFault fault, int count) { TestSwitches().faults.Set(fault, count); }

void DDClearFaults() { TestSwitches().faults.Clear(); }

void DDSetDisplayFormat16(PixelFormat format) {
  std::lock_guard<std::mutex> hold(TestSwitches().lock);
  TestSwitches().format16 = format;
}

void DDSetMonitorFrequency(DWORD hz) {
  std::lock_guard<std::mutex> hold(TestSwitches().lock);
  TestSwitches().monitorHz = hz;
}
