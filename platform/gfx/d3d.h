#pragma once
// The software 3-D device: what the drawing layer needs of Direct3D 9 and its
// helper library, drawn by the CPU into memory.
//
// What it draws: axis-aligned quads, textured or not, into a render target
// (the back buffer or a render-target texture). A textured quad samples its
// texture by point sampling at pixel centres with wrap-around addressing:
// destination column x + j reads texel column floor(u + (j + 0.5) * uw / w),
// computed exactly in integers; a negative texel width mirrors. Texture stage
// 0 combines texture, vertex colour and texture factor with the operations
// below; blending, when on, is source alpha over inverse source alpha on all
// four channels. Every result is rounded to nearest at the target's precision.
// Clear writes a colour exactly, without blending.
//
// Resources are reference counted: a creation returns one reference,
// AddRef/Release count, and the last Release frees the resource. The level-0
// surface of a texture shares the texture's count. Reset succeeds only when
// every default-pool resource (render-target textures and further references
// to the back buffer) has been released, as the recovery after a lost device
// must do; managed and system-memory resources survive it.
//
// Threads: one device is used by one thread at a time (the thread that owns
// the frame, or the main thread while it rebuilds a lost device and the
// drawing thread waits). Present hands a copy of the back buffer to the
// presenter and returns at once; the back buffer keeps its content.
//
// Tests: the switches at the end make the next creations fail, report a
// device loss, or change the capabilities a new device reports.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/types.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/pixel.h"

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDCALL = -0x7001;
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = -0x7002;
constexpr HRESULT D3DERR_OUTOFMEMORY = -0x7003;
constexpr HRESULT D3DERR_DEVICELOST = -0x7004;
constexpr HRESULT D3DERR_DEVICENOTRESET = -0x7005;
constexpr HRESULT D3DERR_NOTAVAILABLE = -0x7006;

enum class D3DPool : uint8_t { Default, Managed, SystemMem };
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Capabilities. Texture caps bits:
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr DWORD D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
constexpr DWORD D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x20;
struct D3DCaps {
  int MaxTextureWidth = 8192;
  int MaxTextureHeight = 8192;
  DWORD TextureCaps = 0;
  DWORD Caps2 = D3DCAPS2_DYNAMICTEXTURES;
  DWORD Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
  int MaxTextureBlendStages = 8;
  int MaxSimultaneousTextures = 8;
};

struct D3DSurfaceDesc {
  PixelFormat Format = PixelFormat::Unknown;
  D3DPool Pool = D3DPool::Default;
  DWORD Usage = 0;
  int Width = 0;
  int Height = 0;
};

struct D3DLockedRect {
  int Pitch = 0;  // bytes from one row to the next; rows run top-down
  void* pBits = nullptr;
};

// Presentation. A back buffer of 0 x 0 takes 640 x 480, the size of the
// window's client area.
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;  // wait for the vertical blank
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 1;
enum class D3DSwapEffect : uint8_t { Discard, Copy };
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
struct D3DPresentParams {
  int BackBufferWidth = 0;
  int BackBufferHeight = 0;
  PixelFormat BackBufferFormat = PixelFormat::Unknown;
  int BackBufferCount = 1;
  D3DSwapEffect SwapEffect = D3DSwapEffect::Discard;
  HWND hDeviceWindow = nullptr;
  BOOL Windowed = TRUE;
  BOOL EnableAutoDepthStencil = FALSE;
  PixelFormat AutoDepthStencilFormat = PixelFormat::Unknown;
  DWORD Flags = 0;
  int FullScreen_RefreshRateInHz = 0;
  UINT PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

enum class D3DDevType : uint8_t { Hal };
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;

// Render states the layer sets. Only ALPHABLENDENABLE and TEXTUREFACTOR change
// what is drawn; the others are kept as given (the device always draws without
// culling or depth, with source-alpha blending and the vertex colour).
enum class D3DRS : uint8_t {
  CullMode,
  ZEnable,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  DiffuseMaterialSource,
  ColorVertex,
  TextureFactor,
  Count
};
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DMCS_COLOR1 = 1;
// Sampler states are kept as given; sampling is always point and wrap.
enum class D3DSAMP : uint8_t { AddressU, AddressV, MinFilter, MagFilter, Count };
constexpr DWORD D3DTADDRESS_WRAP = 1;
constexpr DWORD D3DTEXF_POINT = 1;

// Texture stage 0.
enum class D3DTSS : uint8_t { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, Count };
constexpr DWORD D3DTOP_DISABLE = 1;  // colour: the diffuse colour; alpha: the diffuse alpha
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTA_TFACTOR = 3;

class D3DDevice;
class D3DTexture;

class D3DResource {
 public:
  D3DResource(const D3DResource&) = delete;
  D3DResource& operator=(const D3DResource&) = delete;
  virtual int AddRef();
  // Returns the references left; 0 means the resource is gone.
  virtual int Release();

 protected:
  explicit D3DResource(D3DDevice* device);
  virtual ~D3DResource();
  D3DDevice* device_;
  int refs_ = 1;
  friend class D3DDevice;
};

// Pixels: a texture's level 0, the back buffer or an offscreen plain surface.
class D3DSurface : public D3DResource {
 public:
  int AddRef() override;
  int Release() override;
  HRESULT GetDesc(D3DSurfaceDesc* out) const;
  // Fails (D3DERR_INVALIDCALL) for render-target textures, which are read
  // with GetRenderTargetData, and while the surface is already locked.
  HRESULT LockRect(D3DLockedRect* out, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();

  // Direct access for the software layer: the memory a lock gives.
  const uint8_t* Bits() const { return bits_; }
  // The same for writing. It counts as a write of any texel with any alpha:
  // the device then no longer takes the surface's alpha to be only 0 and 255
  // (a faster path for sprites), and keeps no converted copy of its texels,
  // since it cannot see when they change.
  uint8_t* BitsForAnyWrite() {
    alphaBinary_ = false;
    escaped_ = true;
    return bits_;
  }
  int Pitch() const { return pitch_; }
  int Width() const { return desc_.Width; }
  int Height() const { return desc_.Height; }
  PixelFormat Format() const { return desc_.Format; }
  bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }

 private:
  D3DSurface(D3DDevice* device, const D3DSurfaceDesc& desc, D3DTexture* container);
  ~D3DSurface() override;
  // The device's own writes, which keep the alpha state themselves.
  uint8_t* DeviceBits() {
    ++version_;
    return bits_;
  }
  // An A1R5G5B5 texture's texels converted to R5G6B5, for drawing them onto
  // targets of that format as a keyed copy: the transparent texels hold a
  // value that no opaque one converts to (there are twice as many values as
  // colours). It is made once the copies drawn from unchanged texels add up
  // to the whole texture, so that making it pays for itself (a render target
  // drawn once after each change never gets one), and remade after they
  // change. Null while it cannot be trusted or is not yet worth making.
  struct Converted565 {
    std::vector<uint16_t> texels;  // Width() per row
    uint16_t key = 0;
    uint32_t version = 0;
  };
  // For a copy of n x rows texels.
  const Converted565* TexelsAs565(int n, int rows) const;
  D3DSurfaceDesc desc_;
  D3DTexture* container_;  // null for a surface of its own
  uint8_t* bits_ = nullptr;
  int pitch_ = 0;
  bool locked_ = false;
  bool alphaBinary_ = true;              // every alpha byte is 0 or 255 (32-bit formats)
  bool escaped_ = false;                 // writable memory was handed out: writes can come unseen
  uint32_t version_ = 0;                 // moves with every write the device sees
  mutable uint32_t drawnVersion_ = ~0u;  // the version drawn from, and how much of it
  mutable uint64_t drawnTexels_ = 0;
  mutable std::unique_ptr<Converted565> as565_;
  friend class D3DDevice;
  friend class D3DTexture;
};

class D3DTexture : public D3DResource {
 public:
  // Level 0 only; adds a reference to the texture.
  HRESULT GetSurfaceLevel(UINT level, D3DSurface** out);
  HRESULT GetLevelDesc(UINT level, D3DSurfaceDesc* out) const;
  // The level-0 surface without a reference (the device's drawing code).
  D3DSurface* Level0() { return level_; }

 private:
  D3DTexture(D3DDevice* device, const D3DSurfaceDesc& desc);
  ~D3DTexture() override;
  D3DSurface* level_;
  friend class D3DDevice;
};

// A vertex buffer. The device draws quads directly (DrawQuads), so a buffer
// only stands for the memory a quad's vertices take; its creation can fail.
class D3DVertexBuffer : public D3DResource {
 private:
  explicit D3DVertexBuffer(D3DDevice* device) : D3DResource(device) {}
  friend class D3DDevice;
};

// One axis-aligned quad: destination pixels [x, x + w) x [y, y + h) (w, h > 0)
// and the texel rectangle it maps: left edge u, width uw, top edge v, height
// vh (a negative width or height starts at that edge and runs backwards,
// which mirrors). `diffuse` is the colour of all four vertices (0xAARRGGBB).
struct D3DQuad {
  int x, y, w, h;
  int u, v, uw, vh;
  DWORD diffuse;
};

enum class D3DLossState : uint8_t { None, Lost, NotReset };

class D3DDevice {
 public:
  D3DDevice(const D3DDevice&) = delete;
  D3DDevice& operator=(const D3DDevice&) = delete;
  int AddRef();
  int Release();

  HRESULT GetDeviceCaps(D3DCaps* out) const;
  // The back buffer, with a reference.
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DSurface** out);

  // A texture of w x h (rounded up as the capabilities demand) in `format`
  // (A8R8G8B8 or A1R5G5B5). Render targets must be in the default pool.
  // D3DERR_OUTOFVIDEOMEMORY when the default or managed pool is full (test
  // switch), D3DERR_INVALIDCALL for a size above the maximum or a bad
  // combination. New textures are zero.
  HRESULT CreateTexture(int w, int h, UINT levels, DWORD usage, PixelFormat format, D3DPool pool, D3DTexture** out);
  // A texture from a decoded picture: w x h (0: the picture's size; rounded
  // up as above), the picture at the top left, texels outside it 0. Every
  // pixel whose red, green and blue equal the key's becomes 0 (transparent);
  // every other pixel is opaque, reduced to the texture format by rounding.
  HRESULT CreateTextureFromImage(const BmpImage& image, int w, int h, DWORD usage, PixelFormat format, D3DPool pool,
                                 DWORD colorKeyArgb, D3DTexture** out);
  HRESULT CreateOffscreenPlainSurface(int w, int h, PixelFormat format, D3DPool pool, D3DSurface** out);
  HRESULT CreateVertexBuffer(UINT bytes, D3DVertexBuffer** out);

  // Copies a render target into a system-memory surface of the same size and
  // format, and a system-memory surface into a default-pool one.
  HRESULT GetRenderTargetData(D3DSurface* renderTarget, D3DSurface* system);
  HRESULT UpdateSurface(D3DSurface* source, D3DSurface* dest);

  // Target 0 only; the surface must be a render target (or the back buffer).
  HRESULT SetRenderTarget(UINT index, D3DSurface* target);
  D3DSurface* RenderTarget() const { return target_; }
  HRESULT BeginScene();  // D3DERR_INVALIDCALL when a scene is already open
  HRESULT EndScene();
  // Clears the given rectangles (null: the whole target) of the render
  // target, limited to it, to the colour converted exactly to its format.
  HRESULT Clear(DWORD count, const RECT* rects, DWORD argb);

  HRESULT SetRenderState(D3DRS state, DWORD value);
  DWORD GetRenderState(D3DRS state) const;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMP type, DWORD value);
  HRESULT SetTextureStageState(DWORD stage, D3DTSS type, DWORD value);
  DWORD GetTextureStageState(D3DTSS type) const;
  HRESULT SetTexture(DWORD stage, D3DTexture* texture);

  // Draws the quads with the current states onto the render target, clipped
  // to it; nothing is drawn while the device is lost (the result is still
  // D3D_OK, as a real device behaves).
  HRESULT DrawQuads(const D3DQuad* quads, int count);

  // Hands the back buffer to the presenter. D3DERR_DEVICELOST while lost.
  HRESULT Present();
  // D3D_OK, D3DERR_DEVICELOST (not yet resettable) or D3DERR_DEVICENOTRESET.
  HRESULT TestCooperativeLevel() const;
  // Rebuilds the back buffer (cleared to 0) and sets every state to its
  // initial value. D3DERR_INVALIDCALL while default-pool resources remain;
  // D3DERR_DEVICELOST while the loss is not yet resettable.
  HRESULT Reset(D3DPresentParams* params);
  HRESULT SetDialogBoxMode(BOOL on);

  const D3DPresentParams& PresentParams() const { return params_; }
  // Default-pool resources alive (render-target textures, plus one for each
  // reference to the back buffer beyond the device's own).
  int DefaultPoolCount() const;

  // Test switch: the device is lost (Present fails) and, once `resettable`,
  // TestCooperativeLevel asks for a Reset.
  void SimulateLoss(D3DLossState state);

 private:
  D3DDevice(const D3DCaps& caps, const D3DPresentParams& params);
  ~D3DDevice();
  void CreateBackBuffer();
  void ResetStates();
  void Register(D3DResource* r);
  void Unregister(D3DResource* r);
  struct QuadPlan;
  struct Span;
  QuadPlan PlanQuads(DWORD diffuse) const;
  // One quad: a fill of one colour, a 1:1 copy of texels, or rows of texels
  // sampled under the pixel centres.
  void DrawOne(const D3DQuad& q, const QuadPlan& plan);
  void DrawFill(const Span& r, const QuadPlan& plan);
  void DrawCopy(const D3DQuad& q, const Span& r, const QuadPlan& plan);
  void DrawSampledRows(const D3DQuad& q, const Span& r, const QuadPlan& plan, bool straightColumns, bool straightRows);

  int refs_ = 1;
  D3DCaps caps_;
  D3DPresentParams params_;
  D3DSurface* backBuffer_ = nullptr;
  D3DSurface* target_ = nullptr;
  D3DTexture* texture_ = nullptr;
  bool inScene_ = false;
  D3DLossState loss_ = D3DLossState::None;
  DWORD rs_[static_cast<int>(D3DRS::Count)] = {};
  DWORD samp_[2][static_cast<int>(D3DSAMP::Count)] = {};
  DWORD tss_[static_cast<int>(D3DTSS::Count)] = {};
  std::vector<D3DResource*> live_;  // textures, plain surfaces and buffers of this device
  struct BlendMap;                  // the last blended fill's channel map on a 16-bit target
  std::unique_ptr<BlendMap> blendMap_;
  friend class D3DResource;
  friend class D3DSurface;
  friend class D3DTexture;
  friend class D3DObject;
};

// The object that creates devices (in place of Direct3DCreate9's result).
class D3DObject {
 public:
  HRESULT GetDeviceCaps(UINT adapter, D3DDevType type, D3DCaps* out) const;
  // Creates the device and its back buffer (params->BackBufferFormat must be
  // X8R8G8B8, R5G6B5 or A1R5G5B5). D3DERR_NOTAVAILABLE when the test switch
  // asks for a failure.
  HRESULT CreateDevice(UINT adapter, D3DDevType type, HWND focus, DWORD behavior, D3DPresentParams* params,
                       D3DDevice** out);
  int Release();

 private:
  D3DObject() = default;
  friend D3DObject* Direct3DCreate9(UINT sdkVersion);
};

// Null when the test switch says there is no 3-D device.
D3DObject* Direct3DCreate9(UINT sdkVersion);

// Test switches (any thread; they apply to later calls).
enum class D3DFault : uint8_t {
  NoDirect3D,        // Direct3DCreate9 returns null
  CreateDevice,      // each use fails one CreateDevice
  OutOfVideoMemory,  // each use fails one default- or managed-pool texture
  OutOfMemory,       // each use fails one system-memory texture or surface
  VertexBuffer,      // each use fails one CreateVertexBuffer
};
void D3DSetFault(D3DFault fault, int count);
void D3DClearFaults();
// Capabilities reported by later D3DObjects and devices.
void D3DSetTestCaps(const D3DCaps& caps);
void D3DResetTestCaps();
