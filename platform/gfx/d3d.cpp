/*
 * Draws textured and plain quads with the CPU into memory surfaces behind a Direct3D 9 style
 * interface, and hands the finished back buffer to the presenter. Direct3DCreate9 leads to
 * CreateDevice, and the device then makes the textures and surfaces it draws from and into.
 * Between BeginScene and EndScene, DrawQuads turns the current states into a plan and sends each
 * clipped quad to a fill, a straight copy or a sampled draw; Present follows EndScene. Two pieces
 * of state tie the parts together: each surface's alphaBinary_ flag, which permits the quickest
 * copy, and the device's loss state, which turns drawing into a successful no-op.
 */
#include "platform/gfx/d3d.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/gfx/fault_switch.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/raster.h"

namespace {

// The tests' switches, the file's only state: set from the test thread and
// read by whichever thread creates devices and resources.
struct Switches {
  // Used without taking `lock`, which covers testCaps alone.
  FaultSwitches<D3DFault, 5> faults;
  std::mutex lock;
  D3DCaps testCaps;  // guarded by lock
};

// A function-local static is built on first use, under the language's own guard, so the order in
// which files are initialised does not matter.
Switches& TestSwitches() {
  static Switches s;
  return s;
}

bool TakeFault(D3DFault f) { return TestSwitches().faults.Take(f); }

// Returns a copy made under the lock. A device keeps the copy it was created with, so later
// changes to the test caps do not reach it.
D3DCaps CurrentCaps() {
  std::lock_guard<std::mutex> hold(TestSwitches().lock);
  return TestSwitches().testCaps;
}

// Division in C++ cuts towards zero, which would fold the texels on both sides of coordinate 0
// into one. Here -5 / 4 gives q = -1 with remainder -1, and the result is -2; -8 / 4 has no
// remainder and stays -2.
int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Brings a texel number into 0..n-1 so that the texture repeats: with n = 8, 9 becomes 1 and -1
// becomes 7. n must be positive.
int Wrap(int64_t i, int n) {
  int64_t r = i % n;
  return static_cast<int>(r < 0 ? r + n : r);
}

bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }
// The smallest power of two not below v: 640 gives 1024, 256 stays 256, and 1 or less gives 1.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

bool TextureFormatOk(PixelFormat f) {
  return f == PixelFormat::A8R8G8B8 || f == PixelFormat::A1R5G5B5 || f == PixelFormat::X8R8G8B8 ||
         f == PixelFormat::R5G6B5;
}

// A1R5G5B5 texels as R5G6B5 pixels (through 8 bits, by the rules of pixel.h).
const uint16_t* Lut555To565() {
  // Built once, on the first call from any thread, and read-only afterwards. The raw 16-bit texel
  // is the index, so converting a texel is a single load.
  static const std::vector<uint16_t> lut = [] {
    std::vector<uint16_t> t(65536);
    for (uint32_t v = 0; v < 65536; ++v) {
      t[v] = static_cast<uint16_t>(PackArgb(PixelFormat::R5G6B5, UnpackToArgb(PixelFormat::A1R5G5B5, v)));
    }
    return t;
  }();
  return lut.data();
}

// Multiplies the four channels separately as fractions of 255, so 255 is neutral and 0 clears:
// 0x80 with 0xFF stays 0x80. No product exceeds 255 * 255, so a result fits its own byte and never
// spills into the next.
uint32_t Modulate(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) out |= Div255Round(((a >> s) & 0xFF) * ((b >> s) & 0xFF)) << s;
  return out;
}

// The states of the one texture stage together with the two constant colours it can read. Colour
// and alpha have separate operations, and Combine joins their results.
struct StageOps {
  DWORD cop, ca1, ca2, aop, aa1, aa2;
  DWORD diffuse, factor;
  uint32_t Arg(DWORD which, uint32_t texel) const {
    // A selector that is neither the texture nor the factor reads as the vertex colour.
    return which == D3DTA_TEXTURE ? texel : which == D3DTA_TFACTOR ? factor : diffuse;
  }
  uint32_t Op(DWORD op, DWORD a1, DWORD a2, uint32_t texel) const {
    switch (op) {
      case D3DTOP_SELECTARG1: return Arg(a1, texel);
      case D3DTOP_SELECTARG2: return Arg(a2, texel);
      case D3DTOP_MODULATE: return Modulate(Arg(a1, texel), Arg(a2, texel));
      default: return diffuse;
    }
  }
  // Each operation works on whole ARGB values; the masks then keep RGB from the colour operation
  // and the top byte from the alpha operation.
  uint32_t Combine(uint32_t texel) const {
    return (Op(cop, ca1, ca2, texel) & 0x00FFFFFFu) | (Op(aop, aa1, aa2, texel) & 0xFF000000u);
  }
  // Counts an argument only when the operation reads it: SELECTARG1 with the texture in the second
  // argument does not use the texture.
  bool Uses(DWORD op, DWORD a1, DWORD a2) const {
    return (op == D3DTOP_SELECTARG1 && a1 == D3DTA_TEXTURE) || (op == D3DTOP_SELECTARG2 && a2 == D3DTA_TEXTURE) ||
           (op == D3DTOP_MODULATE && (a1 == D3DTA_TEXTURE || a2 == D3DTA_TEXTURE));
  }
  bool UsesTexture() const { return Uses(cop, ca1, ca2) || Uses(aop, aa1, aa2); }
  // The result is the texel itself: white opaque vertex colour, texture
  // selected or modulated with it.
  bool PassesTexel() const {
    auto passes = [&](DWORD op, DWORD a1, DWORD a2, uint32_t other) {
      if (op == D3DTOP_SELECTARG1) return a1 == D3DTA_TEXTURE;
      if (op == D3DTOP_SELECTARG2) return a2 == D3DTA_TEXTURE;
      if (op == D3DTOP_MODULATE) {
        return (a1 == D3DTA_TEXTURE && Arg(a2, 0) == other) || (a2 == D3DTA_TEXTURE && Arg(a1, 0) == other);
      }
      return false;
    };
    // Compares only the RGB part, because the colour operation's alpha byte is thrown away by
    // Combine; passesA does the reverse. Arg gets texel 0 here, so texture times texture reads as
    // 0, not white, and is rightly not taken for a plain copy.
    auto passesRgb = [&](DWORD op, DWORD a1, DWORD a2) {
      if (op == D3DTOP_MODULATE) {
        return (a1 == D3DTA_TEXTURE && (Arg(a2, 0) & 0xFFFFFF) == 0xFFFFFF) ||
               (a2 == D3DTA_TEXTURE && (Arg(a1, 0) & 0xFFFFFF) == 0xFFFFFF);
      }
      return passes(op, a1, a2, 0);
    };
    auto passesA = [&](DWORD op, DWORD a1, DWORD a2) {
      if (op == D3DTOP_MODULATE) {
        return (a1 == D3DTA_TEXTURE && (Arg(a2, 0) >> 24) == 0xFF) ||
               (a2 == D3DTA_TEXTURE && (Arg(a1, 0) >> 24) == 0xFF);
      }
      return passes(op, a1, a2, 0);
    };
    return passesRgb(cop, ca1, ca2) && passesA(aop, aa1, aa2);
  }
};

// One channel of a 16-bit pixel under the blend: the 8-bit colour c8 with
// alpha a over `level` (of maximum `max`, widened by the truncating rule),
// rounded to nearest at that precision.
uint32_t BlendLevel(uint32_t c8, uint32_t a, uint32_t level, uint32_t max) {
  // v lies on a scale of 0..255 * 255, since the two weights add up to 255.
  const uint32_t v = c8 * a + ExpandChannel(level, max) * (255 - a);
  // Goes from the 0..65025 scale to 0..max in one division, with half the divisor added to round.
  // For c8 = 255, a = 128, level = 0 and max = 31, v is 32640 and (1011840 + 32512) / 65025 gives
  // 16. Rounding to 8 bits first and to the channel afterwards could end on another level.
  return (v * max + 32512) / 65025;
}

// Source alpha over inverse source alpha into one pixel of `f`, rounded to
// nearest at the target's precision.
uint32_t BlendPixel(PixelFormat f, uint32_t dst, uint32_t c) {
  const uint32_t a = c >> 24, ia = 255 - a;
  // The alpha byte is blended by the same formula as the colours, so alpha 128 over alpha 0 stores
  // 64. This is how a 32-bit target comes to hold partial alpha, and why the drawing code has to
  // clear alphaBinary_.
  if (PixelFormatBytes(f) == 4) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) out |= Div255Round(((c >> s) & 0xFF) * a + ((dst >> s) & 0xFF) * ia) << s;
    return out;
  }
  const PixelChannels ch = PixelFormatChannels(f);
  auto mix = [&](int s, int shift, uint32_t max) {
    return BlendLevel((c >> s) & 0xFF, a, (dst >> shift) & max, max) << shift;
  };
  uint32_t out = mix(16, ch.shiftR, ch.maxR) | mix(8, ch.shiftG, ch.maxG) | mix(0, ch.shiftB, ch.maxB);
  // Formats without an alpha channel have a maximum of 0 here and must skip this step, as
  // BlendLevel would have no levels to map to.
  if (ch.maxA) out |= mix(24, ch.shiftA, ch.maxA);
  return out;
}

uint32_t ReadPixel(const uint8_t* row, int x, int bytes) {
  if (bytes == 4) return reinterpret_cast<const uint32_t*>(row)[x];
  return reinterpret_cast<const uint16_t*>(row)[x];
}

void WritePixel(uint8_t* row, int x, int bytes, uint32_t v) {
  if (bytes == 4) {
    reinterpret_cast<uint32_t*>(row)[x] = v;
  } else {
    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
  }
}

// The test behind a surface's alphaBinary_ flag: a colour that fails it must clear the flag on the
// surface it is written to. Otherwise DrawCopy would treat half-transparent texels as fully opaque
// or absent.
bool BinaryAlpha(uint32_t argb) {
  const uint32_t a = argb >> 24;
  return a == 0 || a == 255;
}

// Where the device writes: a surface's memory as its own drawing code sees
// it (D3DSurface::DeviceBits), which keeps the alpha state itself.
struct Target {
  uint8_t* bits;
  int pitch;  // bytes
  PixelFormat format;
  uint8_t* Row(int y) const { return bits + static_cast<size_t>(y) * pitch; }
};

// The rectangle is half-open and must already be clipped to the target, as nothing is checked
// here. `v` is a pixel already packed in the target's format.
void FillRect(const Target& t, int x0, int y0, int x1, int y1, uint32_t v) {
  const int bytes = PixelFormatBytes(t.format);
  for (int y = y0; y < y1; ++y) {
    if (bytes == 4) {
      RowFill32(reinterpret_cast<uint32_t*>(t.Row(y)) + x0, x1 - x0, v);
    } else {
      RowFill16(reinterpret_cast<uint16_t*>(t.Row(y)) + x0, x1 - x0, static_cast<uint16_t>(v));
    }
  }
}

// The map that blends the constant colour c over the pixels of a 16-bit
// format: each channel's result depends on its own level only, so one map
// serves a whole rectangle.
ChannelMap16 BlendMap16(PixelFormat f, uint32_t c) {
  const PixelChannels ch = PixelFormatChannels(f);
  const uint32_t a = c >> 24;
  // Both arrays are in the order R, G, B, A, and k picks from them together. Alpha blends with
  // itself, as in BlendPixel.
  const uint32_t colour[4] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, a};
  const uint32_t maxes[4] = {ch.maxR, ch.maxG, ch.maxB, ch.maxA};
  return MakeChannelMap16(ch, [&](int k, uint32_t level) { return BlendLevel(colour[k], a, level, maxes[k]); });
}

// Texels of partial alpha (text edges, blended targets) over the pixels
// beneath, in a rectangle of n x rows; the opaque and transparent ones are
// left to the copies.
void BlendPartialTexels(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int n, int rows, PixelFormat tf) {
  for (int y = 0; y < rows; ++y) {
    // Pitches count pixels here, not bytes. A caller with a single row may pass 0, since y is then
    // 0.
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int j = 0; j < n; ++j) {
      const uint32_t a = sr[j] >> 24;
      // Works from the source again, so it can run after the opaque copy: the pixels that need
      // blending were not touched by it and still hold the old destination.
      if (a != 0 && a != 255) dr[j] = BlendPixel(tf, dr[j], sr[j]);
    }
  }
}

}  // namespace

// A cache of one entry, kept by the device. DrawFill remakes it when the format or the colour
// differs, so a Reset to another format needs no extra step.
struct D3DDevice::BlendMap {
  PixelFormat format;
  uint32_t colour;  // ARGB
  ChannelMap16 map;
};

// ---- resources ----

D3DResource::D3DResource(D3DDevice* device) : device_(device) {}

D3DResource::~D3DResource() = default;

int D3DResource::AddRef() { return ++refs_; }

int D3DResource::Release() {
  int left = --refs_;
  if (left == 0) {
    // The device must forget the object before it is freed, or live_ would keep a dangling
    // pointer. device_ is null when the device went first.
    if (device_) device_->Unregister(this);
    delete this;
  }
  return left;
}

D3DSurface::D3DSurface(D3DDevice* device, const D3DSurfaceDesc& desc, D3DTexture* container)
    : D3DResource(device), desc_(desc), container_(container) {
  // Rows are packed without padding, and TexelsAs565 relies on that when it walks the whole
  // texture with one index.
  pitch_ = desc.Width * PixelFormatBytes(desc.Format);
  // The trailing parentheses zero the memory, so pixels never written are 0, which is transparent
  // in the formats with alpha.
  bits_ = new uint8_t[static_cast<size_t>(pitch_) * desc.Height]();
}

D3DSurface::~D3DSurface() { delete[] bits_; }

// A texture's level has no life of its own: it shares the texture's count, so holding the surface
// keeps the texture alive.
int D3DSurface::AddRef() { return container_ ? container_->AddRef() : D3DResource::AddRef(); }

// Releasing a level releases its texture. For the back buffer the count stops at 1, so a caller's
// surplus Release cannot delete the surface the device still presents.
int D3DSurface::Release() {
  if (container_) return container_->Release();
  // The device keeps its own reference to the back buffer.
  if (device_ && device_->backBuffer_ == this && refs_ <= 1) return refs_;
  return D3DResource::Release();
}

HRESULT D3DSurface::GetDesc(D3DSurfaceDesc* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = desc_;
  return D3D_OK;
}

HRESULT D3DSurface::LockRect(D3DLockedRect* out, const RECT* rect, DWORD) {
  // One lock at a time: a second LockRect fails until UnlockRect.
  if (!out || locked_) return D3DERR_INVALIDCALL;
  if (container_ && IsRenderTarget()) return D3DERR_INVALIDCALL;
  // The back buffer can be locked only if the device was created, or last reset, with the lockable
  // flag.
  if (!container_ && IsRenderTarget() && device_ &&
      !(device_->PresentParams().Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) {
    return D3DERR_INVALIDCALL;
  }
  uint8_t* p = bits_;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > desc_.Width || rect->bottom > desc_.Height ||
        rect->left >= rect->right || rect->top >= rect->bottom) {
      return D3DERR_INVALIDCALL;
    }
    // Points at the rectangle's first pixel while Pitch stays that of the full surface. In a
    // 16-bit surface 64 pixels wide, left 3 and top 2 give 2 * 128 + 3 * 2 = 262 bytes.
    p += static_cast<size_t>(rect->top) * pitch_ + static_cast<size_t>(rect->left) * PixelFormatBytes(desc_.Format);
  }
  locked_ = true;
  alphaBinary_ = false;  // the caller may write anything
  // Makes an earlier 565 copy of these texels stale, since TexelsAs565 compares versions.
  ++version_;
  out->Pitch = pitch_;
  out->pBits = p;
  return D3D_OK;
}

HRESULT D3DSurface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  ++version_;
  return D3D_OK;
}

// Returns a 565 copy of the texture with transparent texels replaced by a key value, or null while
// the copy is not available or not yet worth making; DrawCopy then converts as it copies. The
// texels drawn since the last change pay for it: a 64 x 64 texture drawn whole returns null the
// first time, with the count going from 0 to 4096, and is converted at the second draw.
const D3DSurface::Converted565* D3DSurface::TexelsAs565(int n, int rows) const {
  if (escaped_ || locked_ || desc_.Format != PixelFormat::A1R5G5B5) return nullptr;
  if (as565_ && as565_->version == version_) return as565_.get();
  // Changed texels start the count afresh, so a texture rewritten before each single draw is never
  // converted.
  if (drawnVersion_ != version_) {
    drawnVersion_ = version_;
    drawnTexels_ = 0;
  }
  // Worth making once as many texels as the texture holds were drawn before.
  const size_t count = static_cast<size_t>(desc_.Width) * desc_.Height;
  const bool worth = drawnTexels_ >= count;
  drawnTexels_ += static_cast<uint64_t>(n) * rows;
  if (!worth) return nullptr;
  if (!as565_) as565_ = std::make_unique<Converted565>();
  Converted565& c = *as565_;
  const uint16_t* lut = Lut555To565();
  const uint16_t* texels = reinterpret_cast<const uint16_t*>(bits_);  // rows of Width() texels
  // One bit for each possible 565 value: value 2016 sits in word 31, bit 32.
  std::vector<uint64_t> used(65536 / 64);
  for (size_t i = 0; i < count; ++i) {
    if (texels[i] & 0x8000) used[lut[texels[i]] >> 6] |= uint64_t{1} << (lut[texels[i]] & 63);
  }
  size_t word = 0;
  while (used[word] == ~uint64_t{0}) ++word;  // a free value exists: at most 32768 are used
  // The lowest value that no opaque texel uses: if only bits 0 to 2 of word 0 are set, the key is
  // 3. A fixed key such as black would punch holes where the picture really holds that colour. The
  // loop above leaves a word with a clear bit, which __builtin_ctzll needs, as it is undefined for
  // 0.
  c.key = static_cast<uint16_t>(word * 64 + static_cast<size_t>(__builtin_ctzll(~used[word])));
  c.texels.resize(count);
  // Transparent texels may carry leftover colour bits; all of them become the key.
  for (size_t i = 0; i < count; ++i) c.texels[i] = (texels[i] & 0x8000) ? lut[texels[i]] : c.key;
  c.version = version_;
  return &c;
}

D3DTexture::D3DTexture(D3DDevice* device, const D3DSurfaceDesc& desc)
    : D3DResource(device), level_(new D3DSurface(device, desc, this)) {}

D3DTexture::~D3DTexture() {
  if (device_) {
    // The device holds its target and texture as bare pointers without a reference, so they are
    // cleared here. With target_ null, Clear and DrawQuads fail until SetRenderTarget is called
    // again.
    if (device_->target_ == level_) device_->target_ = nullptr;
    if (device_->texture_ == this) device_->texture_ = nullptr;
  }
  level_->container_ = nullptr;
  level_->device_ = nullptr;
  delete level_;
}

HRESULT D3DTexture::GetSurfaceLevel(UINT level, D3DSurface** out) {
  if (level != 0 || !out) return D3DERR_INVALIDCALL;
  // The reference goes to the texture, and the caller gives it back through the surface's Release.
  AddRef();
  *out = level_;
  return D3D_OK;
}

HRESULT D3DTexture::GetLevelDesc(UINT level, D3DSurfaceDesc* out) const {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level_->GetDesc(out);
}

// ---- device ----

D3DDevice::D3DDevice(const D3DCaps& caps, const D3DPresentParams& params) : caps_(caps), params_(params) {
  // Both sides are replaced if either is not positive: 800 x 0 becomes 640 x 480. CreateDevice
  // copies the result back to the caller.
  if (params_.BackBufferWidth <= 0 || params_.BackBufferHeight <= 0) {
    params_.BackBufferWidth = 640;
    params_.BackBufferHeight = 480;
  }
  CreateBackBuffer();
  ResetStates();
}

D3DDevice::~D3DDevice() {
  // Objects that outlive the device lose their link to it, so their last Release does not call
  // Unregister on freed memory.
  for (D3DResource* r : live_) r->device_ = nullptr;  // leaked by their owners
  live_.clear();
  if (backBuffer_) {
    backBuffer_->device_ = nullptr;
    delete backBuffer_;
  }
}

void D3DDevice::CreateBackBuffer() {
  D3DSurfaceDesc d;
  d.Format = params_.BackBufferFormat;
  d.Pool = D3DPool::Default;
  d.Usage = D3DUSAGE_RENDERTARGET;
  d.Width = params_.BackBufferWidth;
  d.Height = params_.BackBufferHeight;
  // Not entered in live_: the device owns it directly, and DefaultPoolCount looks at it
  // separately.
  backBuffer_ = new D3DSurface(this, d, nullptr);
  target_ = backBuffer_;
}

// Run at creation and again by Reset, so after a Reset the caller has to set its states and
// texture anew. Blending starts off, colour is texture times vertex colour, and alpha comes from
// the texture. The render target is not touched here; CreateBackBuffer sets it.
void D3DDevice::ResetStates() {
  std::fill(std::begin(rs_), std::end(rs_), 0);
  rs_[static_cast<int>(D3DRS::CullMode)] = 3;
  rs_[static_cast<int>(D3DRS::ZEnable)] = 1;
  rs_[static_cast<int>(D3DRS::SrcBlend)] = 2;
  rs_[static_cast<int>(D3DRS::DestBlend)] = 1;
  rs_[static_cast<int>(D3DRS::ColorVertex)] = 1;
  rs_[static_cast<int>(D3DRS::TextureFactor)] = 0xFFFFFFFFu;
  for (auto& s : samp_) std::fill(std::begin(s), std::end(s), 0);
  tss_[static_cast<int>(D3DTSS::ColorOp)] = D3DTOP_MODULATE;
  tss_[static_cast<int>(D3DTSS::ColorArg1)] = D3DTA_TEXTURE;
  tss_[static_cast<int>(D3DTSS::ColorArg2)] = D3DTA_DIFFUSE;
  tss_[static_cast<int>(D3DTSS::AlphaOp)] = D3DTOP_SELECTARG1;
  tss_[static_cast<int>(D3DTSS::AlphaArg1)] = D3DTA_TEXTURE;
  tss_[static_cast<int>(D3DTSS::AlphaArg2)] = D3DTA_DIFFUSE;
  texture_ = nullptr;
  inScene_ = false;
}

void D3DDevice::Register(D3DResource* r) { live_.push_back(r); }

void D3DDevice::Unregister(D3DResource* r) {
  auto it = std::find(live_.begin(), live_.end(), r);
  if (it != live_.end()) live_.erase(it);
}

int D3DDevice::AddRef() { return ++refs_; }

int D3DDevice::Release() {
  int left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT D3DDevice::GetDeviceCaps(D3DCaps* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = caps_;
  return D3D_OK;
}

HRESULT D3DDevice::GetBackBuffer(UINT swapChain, UINT index, D3DSurface** out) {
  if (swapChain != 0 || index != 0 || !out || !backBuffer_) return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *out = backBuffer_;
  return D3D_OK;
}

// Counts what the caller must release before Reset is allowed: textures and surfaces in the
// default pool, plus references to the back buffer beyond the device's own. One GetBackBuffer
// without its Release gives 1 and blocks Reset.
int D3DDevice::DefaultPoolCount() const {
  int n = 0;
  for (const D3DResource* r : live_) {
    if (const auto* t = dynamic_cast<const D3DTexture*>(r)) {
      if (t->level_->desc_.Pool == D3DPool::Default) ++n;
    } else if (const auto* s = dynamic_cast<const D3DSurface*>(r)) {
      if (s->desc_.Pool == D3DPool::Default) ++n;
    }
  }
  if (backBuffer_) n += backBuffer_->refs_ - 1;
  return n;
}

HRESULT D3DDevice::CreateTexture(int w, int h, UINT levels, DWORD usage, PixelFormat format, D3DPool pool,
                                 D3DTexture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (levels > 1 || w <= 0 || h <= 0 || !TextureFormatOk(format)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPool::Default) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPool::Managed) return D3DERR_INVALIDCALL;
  // Sizes are raised, not refused, so the texture can be larger than asked: 640 x 480 becomes 1024
  // x 512, and 1024 x 1024 if it must be square as well. Callers that compute texture coordinates
  // should read the real size from GetLevelDesc.
  if ((caps_.TextureCaps & D3DPTEXTURECAPS_POW2) && (!IsPow2(w) || !IsPow2(h))) {
    w = NextPow2(w);
    h = NextPow2(h);
  }
  if (caps_.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
  // Tested after the rounding, because a size within the limit may be rounded beyond it.
  if (w > caps_.MaxTextureWidth || h > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  if (pool == D3DPool::SystemMem ? TakeFault(D3DFault::OutOfMemory) : TakeFault(D3DFault::OutOfVideoMemory)) {
    return pool == D3DPool::SystemMem ? D3DERR_OUTOFMEMORY : D3DERR_OUTOFVIDEOMEMORY;
  }
  D3DSurfaceDesc d;
  d.Format = format;
  d.Pool = pool;
  d.Usage = usage;
  d.Width = w;
  d.Height = h;
  auto* t = new D3DTexture(this, d);
  Register(t);
  *out = t;
  return D3D_OK;
}

HRESULT D3DDevice::CreateTextureFromImage(const BmpImage& image, int w, int h, DWORD usage, PixelFormat format,
                                          D3DPool pool, DWORD colorKeyArgb, D3DTexture** out) {
  if (image.width <= 0 || image.height <= 0) return D3DERR_INVALIDCALL;
  // A width or height of 0 or less means the picture's own. From here on the texture may still be
  // larger than the picture.
  HRESULT hr = CreateTexture(w > 0 ? w : image.width, h > 0 ? h : image.height, 1, usage, format, pool, out);
  if (hr != D3D_OK) return hr;
  D3DSurface* s = (*out)->level_;  // opaque texels and transparent ones only
  const int bytes = PixelFormatBytes(format);
  // The key is matched on RGB alone; its alpha byte has no effect.
  const uint32_t key = colorKeyArgb & 0x00FFFFFFu;
  // The picture is not scaled: the common part is copied and the rest stays zero. A 640 x 480
  // picture in a 1024 x 512 texture leaves columns from 640 and rows from 480 empty.
  const int cw = std::min(image.width, s->Width()), chh = std::min(image.height, s->Height());
  for (int y = 0; y < chh; ++y) {
    const uint32_t* src = image.rgb.data() + static_cast<size_t>(y) * image.width;
    uint8_t* row = s->DeviceBits() + static_cast<size_t>(y) * s->Pitch();
    for (int x = 0; x < cw; ++x) {
      uint32_t rgb = src[x] & 0x00FFFFFFu;
      WritePixel(row, x, bytes, rgb == key ? 0u : PackArgb(format, 0xFF000000u | rgb));
    }
  }
  return D3D_OK;
}

HRESULT D3DDevice::CreateOffscreenPlainSurface(int w, int h, PixelFormat format, D3DPool pool, D3DSurface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Sizes are taken as given, without CreateTexture's rounding, and the limit is fixed, not read
  // from caps_.
  if (w <= 0 || h <= 0 || !TextureFormatOk(format) || w > 16384 || h > 16384) return D3DERR_INVALIDCALL;
  if (pool == D3DPool::SystemMem && TakeFault(D3DFault::OutOfMemory)) return D3DERR_OUTOFMEMORY;
  D3DSurfaceDesc d;
  d.Format = format;
  d.Pool = pool;
  d.Width = w;
  d.Height = h;
  auto* s = new D3DSurface(this, d, nullptr);
  Register(s);
  *out = s;
  return D3D_OK;
}

HRESULT D3DDevice::CreateVertexBuffer(UINT bytes, D3DVertexBuffer** out) {
  if (!out || bytes == 0) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (TakeFault(D3DFault::VertexBuffer)) return D3DERR_OUTOFVIDEOMEMORY;
  auto* vb = new D3DVertexBuffer(this);
  Register(vb);
  *out = vb;
  return D3D_OK;
}

namespace {
bool SameShape(const D3DSurface* a, const D3DSurface* b) {
  return a->Width() == b->Width() && a->Height() == b->Height() && a->Format() == b->Format();
}
// Takes the row length and the number of rows from src, so dst must have the same shape; both
// callers check SameShape first. Rows are copied one by one because each side has its own pitch.
void CopyPixels(const Target& dst, const D3DSurface* src) {
  const size_t rowBytes = static_cast<size_t>(src->Width()) * PixelFormatBytes(src->Format());
  for (int y = 0; y < src->Height(); ++y)
    std::memcpy(dst.Row(y), src->Bits() + static_cast<size_t>(y) * src->Pitch(), rowBytes);
}
}  // namespace

HRESULT D3DDevice::GetRenderTargetData(D3DSurface* renderTarget, D3DSurface* system) {
  if (!renderTarget || !system || !renderTarget->IsRenderTarget() || system->desc_.Pool != D3DPool::SystemMem ||
      !SameShape(renderTarget, system)) {
    return D3DERR_INVALIDCALL;
  }
  if (loss_ != D3DLossState::None) return D3DERR_DEVICELOST;
  CopyPixels(Target{system->DeviceBits(), system->Pitch(), system->Format()}, renderTarget);
  // The flag travels with the pixels. If partial alpha arrived here unmarked, UpdateSurface could
  // pass it on to a texture whose texels DrawCopy would then select instead of blend.
  system->alphaBinary_ = renderTarget->alphaBinary_;
  return D3D_OK;
}

HRESULT D3DDevice::UpdateSurface(D3DSurface* source, D3DSurface* dest) {
  if (!source || !dest || source->desc_.Pool != D3DPool::SystemMem || dest->desc_.Pool != D3DPool::Default ||
      !SameShape(source, dest)) {
    return D3DERR_INVALIDCALL;
  }
  // On a lost device the upload reports success and copies nothing, while GetRenderTargetData
  // fails, because its caller would go on to use the pixels.
  if (loss_ != D3DLossState::None) return D3D_OK;
  CopyPixels(Target{dest->DeviceBits(), dest->Pitch(), dest->Format()}, source);
  dest->alphaBinary_ = source->alphaBinary_;
  return D3D_OK;
}

HRESULT D3DDevice::SetRenderTarget(UINT index, D3DSurface* target) {
  if (index != 0 || !target || !target->IsRenderTarget()) return D3DERR_INVALIDCALL;
  // No reference is taken; the caller keeps the surface alive while it is the target.
  target_ = target;
  return D3D_OK;
}

HRESULT D3DDevice::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT D3DDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT D3DDevice::Clear(DWORD count, const RECT* rects, DWORD argb) {
  if (!target_) return D3DERR_INVALIDCALL;
  if (loss_ != D3DLossState::None) return D3D_OK;
  const uint32_t v = PackArgb(target_->Format(), argb);
  // A colour of alpha 0 or 255 does not set the flag back to true, since a clear of some
  // rectangles can leave older, partly transparent pixels elsewhere.
  if (!BinaryAlpha(argb)) target_->alphaBinary_ = false;
  const Target t{target_->DeviceBits(), target_->Pitch(), target_->Format()};
  RECT whole{0, 0, target_->Width(), target_->Height()};
  if (!rects || count == 0) {
    rects = &whole;
    count = 1;
  }
  for (DWORD i = 0; i < count; ++i) {
    // Each rectangle is clipped to the target, which FillRect requires: left -5 and right 10 fill
    // columns 0 to 9. One that ends up empty is skipped.
    int x0 = std::max<int>(rects[i].left, 0), y0 = std::max<int>(rects[i].top, 0);
    int x1 = std::min<int>(rects[i].right, target_->Width()), y1 = std::min<int>(rects[i].bottom, target_->Height());
    if (x0 < x1 && y0 < y1) FillRect(t, x0, y0, x1, y1, v);
  }
  return D3D_OK;
}

HRESULT D3DDevice::SetRenderState(D3DRS state, DWORD value) {
  if (state >= D3DRS::Count) return D3DERR_INVALIDCALL;
  rs_[static_cast<int>(state)] = value;
  return D3D_OK;
}

DWORD D3DDevice::GetRenderState(D3DRS state) const { return state < D3DRS::Count ? rs_[static_cast<int>(state)] : 0; }

HRESULT D3DDevice::SetSamplerState(DWORD sampler, D3DSAMP type, DWORD value) {
  if (sampler > 1 || type >= D3DSAMP::Count) return D3DERR_INVALIDCALL;
  samp_[sampler][static_cast<int>(type)] = value;
  return D3D_OK;
}

HRESULT D3DDevice::SetTextureStageState(DWORD stage, D3DTSS type, DWORD value) {
  if (stage != 0 || type >= D3DTSS::Count) return D3DERR_INVALIDCALL;
  tss_[static_cast<int>(type)] = value;
  return D3D_OK;
}

DWORD D3DDevice::GetTextureStageState(D3DTSS type) const {
  return type < D3DTSS::Count ? tss_[static_cast<int>(type)] : 0;
}

HRESULT D3DDevice::SetTexture(DWORD stage, D3DTexture* texture) {
  if (stage != 0) return D3DERR_INVALIDCALL;
  // Held without a reference. Null unbinds, and quads are then drawn as fills.
  texture_ = texture;
  return D3D_OK;
}

// What the quads of one DrawQuads call with the same vertex colour share.
struct D3DDevice::QuadPlan {
  StageOps ops;
  bool blend;
  PixelFormat tf;  // the target's format
  // Bytes per pixel of tf; sb is the same for sf.
  int tb;
  bool textured;  // false: a fill with the combined colour
  // Textured quads:
  const D3DSurface* src;
  PixelFormat sf;
  int sb;
  bool fast32, fast16, to565;  // the result is the texel, copied where opaque
  const uint16_t* lut;         // A1R5G5B5 to R5G6B5 when to565
};

// The part of a quad inside the target: [x0, x1) x [y0, y1), not empty.
struct D3DDevice::Span {
  int x0, y0, x1, y1;
};

// Reads the states once for a run of quads. The plan holds a pointer to the texture's level and
// the target's format, so it is valid only while the states, texture and target stay as they are,
// as they do within DrawQuads.
D3DDevice::QuadPlan D3DDevice::PlanQuads(DWORD diffuse) const {
  QuadPlan p{};
  auto stage = [&](D3DTSS state) { return tss_[static_cast<int>(state)]; };
  p.ops = StageOps{stage(D3DTSS::ColorOp),
                   stage(D3DTSS::ColorArg1),
                   stage(D3DTSS::ColorArg2),
                   stage(D3DTSS::AlphaOp),
                   stage(D3DTSS::AlphaArg1),
                   stage(D3DTSS::AlphaArg2),
                   diffuse,
                   rs_[static_cast<int>(D3DRS::TextureFactor)]};
  p.blend = rs_[static_cast<int>(D3DRS::AlphaBlendEnable)] != 0;
  p.tf = target_->Format();
  p.tb = PixelFormatBytes(p.tf);
  // False as well when a texture is bound but neither operation reads it. The fields for textured
  // quads then stay zero, src included.
  p.textured = texture_ && p.ops.UsesTexture();
  if (!p.textured) return p;
  p.src = texture_->level_;
  p.sf = p.src->Format();
  p.sb = PixelFormatBytes(p.sf);
  const bool passes = p.ops.PassesTexel();
  // Copying opaque texels and skipping transparent ones equals the blend only while blending is
  // on. With it off, transparent texels must overwrite the target, so such quads take the general
  // path.
  p.fast32 = passes && p.blend && p.sf == PixelFormat::A8R8G8B8 && p.tb == 4;
  p.fast16 = passes && p.blend && p.sf == PixelFormat::A1R5G5B5 &&
             (p.tf == PixelFormat::A1R5G5B5 || p.tf == PixelFormat::R5G6B5 || p.tf == PixelFormat::X1R5G5B5);
  p.to565 = p.fast16 && p.tf == PixelFormat::R5G6B5;
  p.lut = p.to565 ? Lut555To565() : nullptr;
  return p;
}

HRESULT D3DDevice::DrawQuads(const D3DQuad* quads, int count) {
  if (!inScene_ || !target_ || (count > 0 && !quads)) return D3DERR_INVALIDCALL;
  if (loss_ != D3DLossState::None) return D3D_OK;
  QuadPlan plan{};
  for (int i = 0; i < count; ++i) {
    // The first quad needs the explicit test: the empty plan has a vertex colour of 0, which a
    // quad may really have. After that, neighbours of equal colour share one plan.
    if (i == 0 || quads[i].diffuse != plan.ops.diffuse) plan = PlanQuads(quads[i].diffuse);
    DrawOne(quads[i], plan);
  }
  return D3D_OK;
}

void D3DDevice::DrawOne(const D3DQuad& q, const QuadPlan& plan) {
  if (q.w <= 0 || q.h <= 0) return;
  const D3DSurface* t = target_;
  // The right and bottom edges are added in 64 bits, since x + w may exceed an int before it is
  // clipped to the target.
  const Span r{std::max(q.x, 0), std::max(q.y, 0),
               static_cast<int>(std::min<int64_t>(static_cast<int64_t>(q.x) + q.w, t->Width())),
               static_cast<int>(std::min<int64_t>(static_cast<int64_t>(q.y) + q.h, t->Height()))};
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
  if (!plan.textured) return DrawFill(r, plan);
  // A 1:1 copy from inside the texture reads its rows straight; any other
  // quad maps each destination pixel to the texel under its centre.
  const int64_t u0 = static_cast<int64_t>(q.u) + (r.x0 - q.x), v0 = static_cast<int64_t>(q.v) + (r.y0 - q.y);
  // Not scaled and wholly inside the texture, so columns run on without wrapping. Each axis is
  // judged separately, and a quad stretched in height alone still reads its rows straight.
  const bool columns = q.uw == q.w && u0 >= 0 && u0 + (r.x1 - r.x0) <= plan.src->Width();
  const bool rows = q.vh == q.h && v0 >= 0 && v0 + (r.y1 - r.y0) <= plan.src->Height();
  if ((plan.fast32 || plan.fast16) && columns && rows) return DrawCopy(q, r, plan);
  DrawSampledRows(q, r, plan, columns, rows);
}

void D3DDevice::DrawFill(const Span& r, const QuadPlan& plan) {
  D3DSurface* t = target_;
  // The stage either has no texture or does not read it. If it does ask for one, it gets opaque
  // black, so texture times vertex colour without a texture gives black.
  const uint32_t c = plan.ops.Combine(0xFF000000u);
  const uint32_t a = c >> 24;
  const Target tg{t->DeviceBits(), t->Pitch(), t->Format()};
  if (!plan.blend || a == 255) {
    // With blending off the colour's own alpha is stored, and it may be partial.
    if (!BinaryAlpha(c)) t->alphaBinary_ = false;
    FillRect(tg, r.x0, r.y0, r.x1, r.y1, PackArgb(plan.tf, plan.blend ? (c | 0xFF000000u) : c));
  } else if (a != 0) {
    // Blending can leave partial alpha even on an opaque target: by BlendPixel's formula, alpha
    // 128 over 255 gives 191.
    t->alphaBinary_ = false;
    if (plan.tb == 4) {
      RectBlendConst32(reinterpret_cast<uint32_t*>(tg.Row(r.y0)) + r.x0, tg.pitch / 4, r.x1 - r.x0, r.y1 - r.y0, c, a);
    } else {
      // Boxes of one colour come many to a frame: their map is made once.
      if (!blendMap_ || blendMap_->format != tg.format || blendMap_->colour != c) {
        if (!blendMap_) blendMap_ = std::make_unique<BlendMap>();
        *blendMap_ = BlendMap{tg.format, c, BlendMap16(tg.format, c)};
      }
      const int pitch = tg.pitch / 2;
      uint16_t* first = reinterpret_cast<uint16_t*>(tg.Row(r.y0)) + r.x0;
      // Works in place, with the same rows as source and destination; pitches count pixels.
      RectMap16(first, pitch, first, pitch, r.x1 - r.x0, r.y1 - r.y0, blendMap_->map);
    }
  }
}

void D3DDevice::DrawCopy(const D3DQuad& q, const Span& r, const QuadPlan& plan) {
  D3DSurface* t = target_;
  const D3DSurface* src = plan.src;
  const int n = r.x1 - r.x0, rows = r.y1 - r.y0;
  // Plain int is enough: DrawOne has checked that the span starting here lies inside the texture.
  const int u0 = q.u + (r.x0 - q.x), v0 = q.v + (r.y0 - q.y);
  if (plan.fast32) {
    const int sp = src->Pitch() / 4, dp = t->Pitch() / 4;
    const uint32_t* s = reinterpret_cast<const uint32_t*>(src->Bits()) + static_cast<size_t>(v0) * sp + u0;
    uint32_t* d = reinterpret_cast<uint32_t*>(t->DeviceBits()) + static_cast<size_t>(r.y0) * dp + r.x0;
    if (src->alphaBinary_) {
      // Texels are opaque or transparent: a select, as a keyed copy.
      RectCopyKeyed32(d, dp, s, sp, n, rows, 0, 0xFF000000u);
    } else if (RectCopyOpaque32(d, dp, s, sp, n, rows)) {
      // A true result means the copy met texels of partial alpha and left them out. They are
      // blended in a second pass, and only then does the target lose its flag.
      t->alphaBinary_ = false;
      BlendPartialTexels(d, dp, s, sp, n, rows, plan.tf);
    }
    return;
  }
  const int sp = src->Pitch() / 2, dp = t->Pitch() / 2;
  const D3DSurface::Converted565* converted = plan.to565 ? src->TexelsAs565(n, rows) : nullptr;
  uint16_t* d = reinterpret_cast<uint16_t*>(t->DeviceBits()) + static_cast<size_t>(r.y0) * dp + r.x0;
  // The converted rows are exactly Width() texels apart, whatever the surface's pitch. The key
  // marks the pixels to leave alone, so no alpha bit is needed; the other branch tests the bit in
  // the texture's own texels.
  if (converted) {
    RectCopyKeyed16(d, dp, converted->texels.data() + static_cast<size_t>(v0) * src->Width() + u0, src->Width(), n,
                    rows, converted->key);
  } else {
    RectCopyAlpha16(d, dp, reinterpret_cast<const uint16_t*>(src->Bits()) + static_cast<size_t>(v0) * sp + u0, sp, n,
                    rows, plan.to565);
  }
}

// Draws a quad row by row with the nearest texel, wrapping at the texture's edges. The straight
// flags come from DrawOne and state that an axis is neither scaled nor wrapped, so its texels can
// be addressed directly.
void D3DDevice::DrawSampledRows(const D3DQuad& q, const Span& r, const QuadPlan& plan, bool straightColumns,
                                bool straightRows) {
  D3DSurface* t = target_;
  const D3DSurface* src = plan.src;
  const int sw = src->Width(), sh = src->Height();
  const int n = r.x1 - r.x0;
  const int64_t base = static_cast<int64_t>(q.u) + (r.x0 - q.x);
  // Kept for each thread between calls to save an allocation per quad. They hold old contents when
  // the columns are straight, and are not read then.
  thread_local std::vector<int> cols;
  thread_local std::vector<uint32_t> rowBuf;
  if (!straightColumns) {
    cols.resize(n);
    for (int j = 0; j < n; ++j) {
      const int64_t jj = r.x0 - q.x + j;
      // Computes u + (jj + 1/2) * uw / w in whole numbers, with everything doubled to be rid of
      // the half. For u = 0, uw = 2 and w = 4 the sums are 2, 6, 10 and 14; divided by 8 they give
      // texels 0, 0, 1, 1. jj counts from the quad's own left edge, so clipping does not shift the
      // picture.
      const int64_t num = 2 * static_cast<int64_t>(q.u) * q.w + (2 * jj + 1) * q.uw;
      cols[j] = Wrap(FloorDiv(num, 2 * static_cast<int64_t>(q.w)), sw);
    }
    rowBuf.resize(n);
  }
  uint8_t* bits = t->DeviceBits();
  for (int y = r.y0; y < r.y1; ++y) {
    const int64_t ii = y - q.y;
    int sy;
    if (straightRows) {
      sy = static_cast<int>(q.v + ii);
    } else {
      const int64_t num = 2 * static_cast<int64_t>(q.v) * q.h + (2 * ii + 1) * q.vh;
      sy = Wrap(FloorDiv(num, 2 * static_cast<int64_t>(q.h)), sh);
    }
    const uint8_t* srow = src->Bits() + static_cast<size_t>(sy) * src->Pitch();
    uint8_t* drow = bits + static_cast<size_t>(y) * t->Pitch();
    if (plan.fast32) {
      const uint32_t* s = reinterpret_cast<const uint32_t*>(srow);
      const uint32_t* span;
      if (straightColumns) {
        span = s + base;
      } else {
        // Gathers the scaled row first, so that the row copy can work on neighbouring texels in
        // both cases.
        for (int j = 0; j < n; ++j) rowBuf[j] = s[cols[j]];
        span = rowBuf.data();
      }
      uint32_t* d = reinterpret_cast<uint32_t*>(drow) + r.x0;
      if (RowCopyOpaque32(d, span, n)) {
        t->alphaBinary_ = false;
        BlendPartialTexels(d, 0, span, 0, n, 1, plan.tf);
      }
      continue;
    }
    if (plan.fast16) {
      const uint16_t* s = reinterpret_cast<const uint16_t*>(srow);
      uint16_t* d = reinterpret_cast<uint16_t*>(drow) + r.x0;
      if (straightColumns) {
        RowCopyAlpha16(d, s + base, n, plan.to565);
      } else {
        for (int j = 0; j < n; ++j) {
          uint16_t v = s[cols[j]];
          // The top bit is this format's alpha: a texel without it leaves the pixel unchanged.
          if (v & 0x8000) d[j] = plan.lut ? plan.lut[v] : v;
        }
      }
      continue;
    }
    if (plan.tb == 4) t->alphaBinary_ = false;  // any blend may leave partial alpha
    for (int j = 0; j < n; ++j) {
      const int sx = straightColumns ? static_cast<int>(base + j) : cols[j];
      // The general path, for stages that alter the texel, for blending switched off and for the
      // remaining format pairs: each texel is widened to ARGB, combined, then blended or stored in
      // the target's format.
      const uint32_t texel = UnpackToArgb(plan.sf, ReadPixel(srow, sx, plan.sb));
      const uint32_t c = plan.ops.Combine(texel);
      const int x = r.x0 + j;
      WritePixel(drow, x, plan.tb,
                 plan.blend ? BlendPixel(plan.tf, ReadPixel(drow, x, plan.tb), c) : PackArgb(plan.tf, c));
    }
  }
}

HRESULT D3DDevice::Present() {
  // Loss is tested before the scene, so a lost device reports it even between BeginScene and
  // EndScene.
  if (loss_ != D3DLossState::None) return D3DERR_DEVICELOST;
  if (inScene_) return D3DERR_INVALIDCALL;
  // Shows the back buffer, whatever target is set; drawing into a texture is not seen until that
  // texture is drawn here.
  const D3DSurface* bb = backBuffer_;
  PresenterSubmit(bb->Bits(), backBuffer_->Pitch(), backBuffer_->Width(), backBuffer_->Height(), backBuffer_->Format(),
                  nullptr);
  return D3D_OK;
}

HRESULT D3DDevice::TestCooperativeLevel() const {
  switch (loss_) {
    case D3DLossState::None: return D3D_OK;
    case D3DLossState::Lost: return D3DERR_DEVICELOST;
    case D3DLossState::NotReset: return D3DERR_DEVICENOTRESET;
  }
  return D3D_OK;
}

HRESULT D3DDevice::Reset(D3DPresentParams* params) {
  if (!params) return D3DERR_INVALIDCALL;
  // A lost device must first reach the NotReset state, which TestCooperativeLevel reports. Every
  // refusal comes before anything is changed.
  if (loss_ == D3DLossState::Lost) return D3DERR_DEVICELOST;
  if (DefaultPoolCount() > 0) return D3DERR_INVALIDCALL;
  params_ = *params;
  if (params_.BackBufferWidth <= 0 || params_.BackBufferHeight <= 0) {
    params_.BackBufferWidth = 640;
    params_.BackBufferHeight = 480;
  }
  // The count above was 0, so nobody outside holds the old back buffer and it can be deleted
  // directly. CreateBackBuffer also replaces target_, which may still point to it.
  backBuffer_->device_ = nullptr;
  delete backBuffer_;
  CreateBackBuffer();
  ResetStates();
  loss_ = D3DLossState::None;
  // Starts from the current settings so that those not set here are kept.
  PresenterSettings ps = PresenterCurrentSettings();
  ps.fullScreen = !params_.Windowed;
  ps.vsync = params_.PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT;
  PresenterConfigure(ps);
  return D3D_OK;
}

HRESULT D3DDevice::SetDialogBoxMode(BOOL) { return D3D_OK; }

// Apart from Reset, which clears it, this is where the loss state changes. While it is set, Clear,
// DrawQuads and UpdateSurface succeed without effect, and Present and GetRenderTargetData report
// the loss.
void D3DDevice::SimulateLoss(D3DLossState state) { loss_ = state; }

// ---- creation ----

HRESULT D3DObject::GetDeviceCaps(UINT adapter, D3DDevType, D3DCaps* out) const {
  if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
  *out = CurrentCaps();
  return D3D_OK;
}

HRESULT D3DObject::CreateDevice(UINT adapter, D3DDevType, HWND, DWORD, D3DPresentParams* params, D3DDevice** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (adapter != 0 || !params) return D3DERR_INVALIDCALL;
  const PixelFormat f = params->BackBufferFormat;
  if (f != PixelFormat::X8R8G8B8 && f != PixelFormat::R5G6B5 && f != PixelFormat::A1R5G5B5) return D3DERR_INVALIDCALL;
  if (TakeFault(D3DFault::CreateDevice)) return D3DERR_NOTAVAILABLE;
  auto* dev = new D3DDevice(CurrentCaps(), *params);
  *params = dev->params_;
  PresenterSettings ps = PresenterCurrentSettings();
  ps.fullScreen = !params->Windowed;
  ps.vsync = params->PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT;
  PresenterConfigure(ps);
  *out = dev;
  return D3D_OK;
}

// There is no count: the first Release deletes the object. Devices made by it hold no pointer to
// it and live on.
int D3DObject::Release() {
  delete this;
  return 0;
}

D3DObject* Direct3DCreate9(UINT) {
  if (TakeFault(D3DFault::NoDirect3D)) return nullptr;
  return new D3DObject();
}

void D3DSetFault(D3DFault fault, int count) { TestSwitches().faults.Set(fault, count); }

void D3DClearFaults() { TestSwitches().faults.Clear(); }

// Reaches GetDeviceCaps of the D3DObject and devices created from now on; existing devices keep
// theirs.
void D3DSetTestCaps(const D3DCaps& caps) {
  std::lock_guard<std::mutex> hold(TestSwitches().lock);
  TestSwitches().testCaps = caps;
}

void D3DResetTestCaps() {
  std::lock_guard<std::mutex> hold(TestSwitches().lock);
  TestSwitches().testCaps = D3DCaps();
}
