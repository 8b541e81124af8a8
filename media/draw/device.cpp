/*
 * Opens and closes the drawing back end and leaves the result in the globals of context.h. DDInit
 * stores its settings, configures the presenter, then takes either the Direct3D path or one of two
 * DirectDraw paths, full screen or window. The DirectDraw steps pass a number upward, zero for
 * success, which DDInitErrName turns into a log line and a bool. A set-up that fails returns at
 * once and leaves what it has built in place, so DDUnInit has to cope with partly filled globals.
 * It releases surfaces before the device or DirectDraw object that made them.
 */
#include "media/draw/device.h"

#include <cstdio>
#include <cstring>

#include "media/draw/blit.h"
#include "media/draw/context.h"
#include "media/draw/dialog.h"
#include "media/draw/surface.h"
#include "platform/gfx/presenter.h"
#include "platform/window/msgbox.h"
#include "shell/log.h"

namespace {

// The shift is the channel's lowest bit and the maximum its largest value. A1R5G5B5 gives shifts
// 10, 5, 0 and 15 for red, green, blue and alpha, with maxima 31, 31, 31 and 1.
ChannelLayout LayoutOf(PixelFormat f) {
  const PixelChannels c = PixelFormatChannels(f);
  ChannelLayout L;
  L.nShiftR = c.shiftR;
  L.nShiftG = c.shiftG;
  L.nShiftB = c.shiftB;
  L.nShiftA = c.shiftA;
  L.nMaxR = static_cast<int>(c.maxR);
  L.nMaxG = static_cast<int>(c.maxG);
  L.nMaxB = static_cast<int>(c.maxB);
  L.nMaxA = static_cast<int>(c.maxA);
  return L;
}

void SetName(SD& sd, const char* name) { std::snprintf(sd.szSurfaceType, sizeof(sd.szSurfaceType), "%s", name); }

// Changes one field of the presenter's current settings, so the full-screen and vsync choices
// DDInit made just before survive.
void SetCursorHidden(bool hidden) {
  PresenterSettings s = PresenterCurrentSettings();
  s.hideCursor = hidden;
  PresenterConfigure(s);
}

// Builds the 3-D back end in dependency order: Direct3D object, context, device, back-buffer
// record, then the two render targets. Each false return leaves the earlier steps' objects in the
// globals for DDUnInit to release.
bool SetUpDirect3D() {
  g_lpD3D = Direct3DCreate9(32);
  if (!g_lpD3D) {
    ReportLogECF("ビデオカードがDirectX9をサポートしていません！");
    return false;
  }
  lpDTCon = new DTCon();
  lpDTCon->lpRestTarget = nullptr;
  lpDTCon->dwVertexColor = 0xFFFFFFFFu;
  lpDTCon->dwColorOp = 4;
  lpDTCon->dwAlphaOp = 4;

  const bool windowed = g_DDConfig.nWindowMode != 0;
  D3DPresentParams& pp = lpDTCon->PresentParams;
  pp.Windowed = windowed ? TRUE : FALSE;
  // The window's client area is the picture's size; the presenter scales.
  pp.BackBufferWidth = g_DDConfig.nWidth;
  pp.BackBufferHeight = g_DDConfig.nHeight;
  // Direct3D 9 requires a refresh rate of 0 in a window. Full screen asks for 60 Hz here;
  // nRefreshHz plays no part in the 3-D path.
  pp.FullScreen_RefreshRateInHz = windowed ? 0 : 60;
  pp.PresentationInterval = g_DDConfig.bVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;

  lpDTCon->nAdapter = 0;
  lpDTCon->DeviceType = D3DDevType::Hal;
  if (g_lpD3D->GetDeviceCaps(0, D3DDevType::Hal, &lpDTCon->Caps) != D3D_OK) ECLogF("GetDeviceCaps Err");
  const D3DCaps& caps = lpDTCon->Caps;
  pp.SwapEffect =
      (caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSwapEffect::Discard : D3DSwapEffect::Copy;
  lpDTCon->bPow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  lpDTCon->bSquareOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  lpDTCon->bDynamicTextures = (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) != 0;

  // Depth 32 or 16 is accepted; 8 or 24 ends the 3-D set-up with false. The back-buffer layout is
  // filled at 16 bits alone, because there the back buffer and the textures can differ: R5G6B5 has
  // a green maximum of 63, A1R5G5B5 one of 31.
  if (g_DDConfig.nBpp == 32) {
    lpDTCon->fmtBackBuffer = PixelFormat::X8R8G8B8;
    lpDTCon->fmtTexture = PixelFormat::A8R8G8B8;
    g_PixelLayout = LayoutOf(PixelFormat::A8R8G8B8);
  } else if (g_DDConfig.nBpp == 16) {
    lpDTCon->fmtBackBuffer = windowed ? PixelFormat::A1R5G5B5 : PixelFormat::R5G6B5;
    lpDTCon->fmtTexture = PixelFormat::A1R5G5B5;
    g_PixelLayout = LayoutOf(PixelFormat::A1R5G5B5);
    g_BackBufferLayout = LayoutOf(lpDTCon->fmtBackBuffer);
  } else {
    return false;
  }
  pp.BackBufferFormat = lpDTCon->fmtBackBuffer;
  // One back buffer suits both swap effects chosen above, since Copy permits no more than one.
  pp.BackBufferCount = 1;
  pp.hDeviceWindow = nullptr;
  pp.EnableAutoDepthStencil = FALSE;
  pp.AutoDepthStencilFormat = lpDTCon->fmtBackBuffer;
  // Without this flag Direct3D 9 refuses to lock the back buffer for pixel access.
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;

  // CreateDevice may write into the parameters it is given, so each attempt starts from a fresh
  // copy of pp. Hardware vertex processing is tried first, then software on the same HAL device.
  D3DPresentParams params = pp;
  const char* kind = "Device HAL-HARD";
  if (g_lpD3D->CreateDevice(0, D3DDevType::Hal, g_DDConfig.hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                            &lpDevice) != D3D_OK) {
    params = pp;
    kind = "Device HAL-SOFT";
    if (g_lpD3D->CreateDevice(0, D3DDevType::Hal, g_DDConfig.hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                              &lpDevice) != D3D_OK) {
      lpDevice = nullptr;
    }
  }
  // Keeps the parameters as the device returned them, including the back-buffer format that is
  // reported below.
  lpDTCon->PresentParams = params;
  lpDTCon->fmtCreated = params.BackBufferFormat;
  if (!lpDevice) {
    ECLogF("CreateDevice Err");
    return false;
  }
  ReportLogECF("%s", kind);
  ReportLogECF("%s", PixelFormatName(lpDTCon->fmtCreated));

  DDSetDefaultState();
  DDSetDefaultVertexColor();
  DDSetDefaultColorOp();
  DDSetDefaultAlphaOp();

  // The back buffer is not a texture, so its record is filled in by hand: size, type, its own
  // vertex buffer, then the surface fetched from the device.
  DDAllocSurfaceData(&g_BackBuffer);
  DT* dt = g_BackBuffer.lpDT;
  g_BackBuffer.nWidth = g_BackBuffer.nRealWidth = g_DDConfig.nWidth;
  g_BackBuffer.nHeight = g_BackBuffer.nRealHeight = g_DDConfig.nHeight;
  g_BackBuffer.nMemPlace = 0;
  dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
  SetName(g_BackBuffer, "BackBuffer");
  dt->bTransmit = 0;
  dt->bRenderTarget = 1;
  HRESULT hr = lpDevice->CreateVertexBuffer(kQuadVertexBytes, &dt->lpVB);
  if (hr != D3D_OK) {
    ReportLogECF("Back CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
    return false;
  }
  // GetBackBuffer returns a counted reference, which has to be given up before the device can go
  // away.
  lpDevice->GetBackBuffer(0, 0, &dt->lpSurface);
  dt->lpSurface->GetDesc(&dt->Desc);
  dt->nSerial = 0;
  // Serial 0 stays with the back buffer. The counter has to start at 1 before the two
  // DDCreateSurface calls below.
  lpDTCon->nTextureSerial = 1;
  lpDTCon->nFontSerial = 0;

  DDSetVirBackBuffer(0);
  lpDTCon->bVirCopy = 0;
  DDCreateSurface(&g_VirBackBuffer, g_DDConfig.nWidth, g_DDConfig.nHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  SetName(g_VirBackBuffer, "VirBackBuffer");
  DDCreateSurface(&g_WorkSD, g_DDConfig.nWidth, g_DDConfig.nHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  SetName(g_WorkSD, "WorkSD");
  // The resting target exists now: make it the device's target.
  DDSetVirBackBuffer(0);
  if (!windowed) SetCursorHidden(true);
  return true;
}

// In full screen the primary and back buffer come straight from DirectDraw and not through
// DDCreateSurface, so their sizes have to be entered here. The work surface is marked as system
// memory.
void SizeStandardSurfaces(int w, int h) {
  for (SD* sd : {&g_PrimarySD, &g_BackBuffer, &g_DDWorkSD}) {
    sd->nWidth = sd->nRealWidth = w;
    sd->nHeight = sd->nRealHeight = h;
  }
  g_PrimarySD.nMemPlace = 0;
  g_BackBuffer.nMemPlace = 0;
  g_DDWorkSD.nMemPlace = 1;
}

// Gives 0 on success, 1 when the object cannot be created and 2 when the cooperative level is
// refused. After a 2 the object stays in g_lpDD.
int CreateDirectDraw(DWORD level) {
  if (DirectDrawCreateEx(&g_lpDD) != DD_OK) {
    ReportLogECF("DirectDrawCreateEx Err");
    return 1;
  }
  if (g_lpDD->SetCooperativeLevel(g_DDConfig.hWnd, level) != DD_OK) {
    ReportLogECF("SetCooperativeLevel Err");
    return 2;
  }
  return 0;
}

// Creates the palette object at every depth but attaches it to the primary only when eightBit is
// set; otherwise it reads the channel layout from the primary. The primary surface must therefore
// exist already.
int PaletteSetUp(bool window, bool eightBit) {
  PALETTEENTRY pe[256];
  for (int i = 0; i < 256; ++i) {
    // In a window entries 0 to 9 and 246 to 255 refer to the system's own palette slots through
    // PC_EXPLICIT. That leaves 10 to 245, 236 entries, for the game.
    if (window && (i < 10 || i > 245)) {
      pe[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT};
    } else {
      pe[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i), 0, PC_RESERVED};
    }
  }
  // A placeholder until the palette file is loaded.
  if (!window) pe[0].peBlue = 255;
  // DDPCAPS_ALLOW256 makes all 256 entries definable; without it DirectDraw keeps entries 0 and
  // 255 as black and white.
  if (g_lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, pe, &g_lpDDPalette) != DD_OK) {
    ReportLogECF("CreatePalette Err");
    return 6;
  }
  if (eightBit) {
    if (g_PrimarySD.lpDDRec->lpSurface->SetPalette(g_lpDDPalette) != DD_OK) {
      ReportLogECF("SetPalette Err");
      return 7;
    }
  } else {
    DDGetPixelFormat(&g_PixelLayout);
  }
  return 0;
}

// The order is fixed: exclusive mode is needed before the display mode can change, and the primary
// must be created in the new mode. The back buffer then comes from the primary's flip chain.
int SetUpFullScreen() {
  SizeStandardSurfaces(g_DDConfig.nWidth, g_DDConfig.nHeight);
  if (int r = CreateDirectDraw(DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE)) return r;
  const int hz = g_DDConfig.bRefresh ? g_DDConfig.nRefreshHz : 0;
  // A requested rate that is refused gets a second try at the default rate, 0. With hz already 0
  // the first refusal is final, as a repeat would ask for the same thing.
  if (g_lpDD->SetDisplayMode(g_DDConfig.nWidth, g_DDConfig.nHeight, g_DDConfig.nBpp, hz, 0) != DD_OK &&
      (hz == 0 || g_lpDD->SetDisplayMode(g_DDConfig.nWidth, g_DDConfig.nHeight, g_DDConfig.nBpp, 0, 0) != DD_OK)) {
    ReportLogECF("SetDisplayMode Err");
    return 3;
  }
  DDSurfaceDesc desc;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  // Any count other than 1 becomes 2, so 0 and 3 both give a chain with two back buffers.
  desc.backBufferCount = g_DDConfig.nBackBuffers == 1 ? 1 : 2;
  DDAllocSurfaceData(&g_PrimarySD);
  if (g_lpDD->CreateSurface(desc, &g_PrimarySD.lpDDRec->lpSurface) != DD_OK) {
    ReportLogECF("Primary CreateSurface Err");
    return 4;
  }
  DDAllocSurfaceData(&g_BackBuffer);
  // The back buffer is part of the flip chain made with the primary, so it is fetched here and not
  // created.
  if (g_PrimarySD.lpDDRec->lpSurface->GetAttachedSurface(DDSCAPS_BACKBUFFER, &g_BackBuffer.lpDDRec->lpSurface) !=
      DD_OK) {
    ReportLogECF("GetAttachedSurface Err");
    return 5;
  }
  if (!DDCreateSurface(&g_DDWorkSD, g_DDConfig.nWidth, g_DDConfig.nHeight, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return 4;
  if (int r = PaletteSetUp(false, g_DDConfig.nBpp == 8)) return r;
  SetCursorHidden(true);
  return 0;
}

// A window cannot flip the primary, so the back buffer is a separate surface and a clipper is
// attached to the primary. Codes 10 to 12 belong to the clipper steps.
int SetUpWindow() {
  g_ClientRect = RECT{0, 0, g_DDConfig.nWidth, g_DDConfig.nHeight};
  SizeStandardSurfaces(g_DDConfig.nWidth, g_DDConfig.nHeight);
  g_nDesktopBpp = PresenterDesktopBpp();
  if (int r = CreateDirectDraw(DDSCL_NORMAL)) return r;
  DDSurfaceDesc desc;
  desc.caps = DDSCAPS_PRIMARYSURFACE;
  DDAllocSurfaceData(&g_PrimarySD);
  if (g_lpDD->CreateSurface(desc, &g_PrimarySD.lpDDRec->lpSurface) != DD_OK) {
    ReportLogECF("Primary CreateSurface Err");
    return 4;
  }
  if (!DDCreateSurface(&g_BackBuffer, g_DDConfig.nWidth, g_DDConfig.nHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0))
    return 4;
  if (!DDCreateSurface(&g_DDWorkSD, g_DDConfig.nWidth, g_DDConfig.nHeight, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return 4;
  // A window leaves the display mode alone, so the desktop's depth, not nBpp, decides whether the
  // palette is attached.
  if (int r = PaletteSetUp(true, g_nDesktopBpp == 8)) return r;
  if (g_lpDD->CreateClipper(0, &g_lpDDClipper) != DD_OK) {
    ReportLogECF("CreateClipper Err");
    return 10;
  }
  // Tying the clipper to the window lets DirectDraw confine blits on the primary to the window's
  // visible area.
  if (g_lpDDClipper->SetHWnd(0, g_DDConfig.hWnd) != DD_OK) {
    ReportLogECF("SetHWnd Err");
    return 11;
  }
  if (g_PrimarySD.lpDDRec->lpSurface->SetClipper(g_lpDDClipper) != DD_OK) {
    ReportLogECF("SetClipper Err");
    return 12;
  }
  SetCursorHidden(false);
  return 0;
}

}  // namespace

bool DDInit(int bD3D, HWND hWnd, int nWidth, int nHeight, int nBpp, int bVSync, int nWindowMode, int nBackBuffers,
            int nRefreshHz, int bRefresh, SD* lpSDTable, SurfaceDef* lpDefTable, int nDefCount, int) {
  // Resetting the settings would clear bReady, so it is carried across. The 2-D branch needs it to
  // notice a back end opened by an earlier call.
  const bool ready = g_DDConfig.bReady != 0;
  g_DDConfig = DDConfig();
  g_DDConfig.bD3D = bD3D;
  g_DDConfig.hWnd = hWnd;
  g_DDConfig.nWidth = nWidth;
  g_DDConfig.nHeight = nHeight;
  g_DDConfig.nBpp = nBpp;
  g_DDConfig.nBytesPerPixel = nBpp / 8;
  g_DDConfig.nWindowMode = nWindowMode;
  g_DDConfig.nBackBuffers = nBackBuffers;
  g_DDConfig.bVSync = bVSync;
  g_DDConfig.nRefreshHz = nRefreshHz;
  g_DDConfig.bRefresh = bRefresh;
  g_DDConfig.lpSDTable = lpSDTable;
  g_DDConfig.lpDefTable = lpDefTable;
  g_DDConfig.nDefCount = nDefCount;
  g_DDConfig.bReady = ready;

  PresenterSettings ps = PresenterCurrentSettings();
  ps.fullScreen = nWindowMode == 0;
  ps.vsync = bVSync != 0;
  PresenterConfigure(ps);

  if (bD3D) {
    if (!SetUpDirect3D()) return false;
  } else {
    if (g_DDConfig.bReady) {
      // An open back end is closed before the 2-D set-up overwrites the global pointers. The new
      // settings are put back afterwards, with bReady at 0 until the set-up succeeds.
      DDConfig keep = g_DDConfig;
      DDUnInit();
      g_DDConfig = keep;
      g_DDConfig.bReady = 0;
    }
    if (nWindowMode == 1 && g_lpDD) g_lpDD->RestoreDisplayMode();
    DDInfo = new DDINFO();
    // The 2-D layout is read from the display, into a record that starts from
    // zero (also after a failed 3-D attempt).
    g_PixelLayout = ChannelLayout();
    g_BackBufferLayout = ChannelLayout();
    const int r = nWindowMode == 0 ? SetUpFullScreen() : SetUpWindow();
    if (!DDInitErrName(r)) return false;
  }
  // The box handler is registered once the back end is up, because DDMesBox gives 0 without
  // showing anything when neither back end is open.
  if (nWindowMode == 0) SetFullScreenBox(DDMesBox);
  g_DDConfig.bReady = 1;
  return true;
}

// Doubles as the success test: a listed code is logged and gives false, any other gives true. A
// new set-up error code must be added to the table, or DDInit would take that failure for success.
bool DDInitErrName(int code) {
  static const struct {
    int code;
    const char* name;
  } kNames[] = {{1, "CREATEEX_ERR"},      {2, "SETCOOPLEVEL_ERR"},       {3, "SETDISPLAYMODE_ERR"},
                {4, "CREATESURFACE_ERR"}, {5, "GETATTACHEDSURFACE_ERR"}, {6, "CREATEPALETTE_ERR"},
                {7, "SETPALETTE_ERR"},    {10, "CLIPPER_ERR"},           {11, "SETHWND_ERR"},
                {12, "SETCLIPPER_ERR"}};
  for (const auto& n : kNames) {
    if (n.code == code) {
      ECLogF("%s", n.name);
      return false;
    }
  }
  return true;
}

void DDUnInit() {
  // The handler goes first, since DDMesBox depends on the back end that is about to be closed.
  SetFullScreenBox(nullptr);
  if (g_lpDD) {
    if (g_DDConfig.lpSDTable) {
      for (int i = 0; i < g_DDConfig.nDefCount; ++i) DDReleaseSD(&g_DDConfig.lpSDTable[i]);
    }
    if (g_lpDDClipper) g_lpDDClipper->Release();
    if (g_lpDDPalette) g_lpDDPalette->Release();
    g_lpDDClipper = nullptr;
    g_lpDDPalette = nullptr;
    DDReleaseSD(&g_BackBuffer);
    DDReleaseSD(&g_PrimarySD);
    DDReleaseSD(&g_DDWorkSD);
    // Release returns the references still held. A count above 0 means some surface or other child
    // was not released, and a box reports it.
    if (g_lpDD->Release() > 0) PlatformMessageBox("解放漏れがあります", "DirectDraw", MB_ICONHAND);
    g_lpDD = nullptr;
  }
  delete DDInfo;
  DDInfo = nullptr;
  // Either pointer is enough to enter, so a set-up that stopped before the device existed is also
  // cleaned up. Surfaces go first, then the device, then the Direct3D object.
  if (g_lpD3D || lpDTCon) {
    if (g_DDConfig.lpSDTable) {
      for (int i = 0; i < g_DDConfig.nDefCount; ++i) DDReleaseSD(&g_DDConfig.lpSDTable[i]);
    }
    DDReleaseSD(&g_WorkSD);
    DDReleaseSD(&g_VirBackBuffer);
    DDReleaseSD(&g_BackBuffer);
    if (lpDevice) lpDevice->Release();
    lpDevice = nullptr;
    if (g_lpD3D) g_lpD3D->Release();
    g_lpD3D = nullptr;
    delete lpDTCon;
    lpDTCon = nullptr;
  }
  // Records left behind by a release path that was missed (or by a failed
  // set-up) must not be walked by a later recovery.
  for (SD* sd : {&g_BackBuffer, &g_VirBackBuffer, &g_WorkSD, &g_PrimarySD, &g_DDWorkSD}) {
    delete sd->lpDT;
    sd->lpDT = nullptr;
    delete sd->lpDDRec;
    sd->lpDDRec = nullptr;
  }
  // The surface list and both batches return to their initial state, so no entry from the closed
  // back end is carried into the next DDInit.
  DDSurfaceList.clear();
  g_PixelLayout = ChannelLayout();
  g_BackBufferLayout = ChannelLayout();
  g_FillBatch = FillBatch();
  g_SpriteBatch = SpriteBatch();
  g_DDConfig.bReady = 0;
}

void DDGetPixelFormat(ChannelLayout* out) {
  if (!out) return;
  *out = ChannelLayout();
  if (!g_PrimarySD.lpDDRec || !g_PrimarySD.lpDDRec->lpSurface) return;
  DDPixelFormat pf;
  g_PrimarySD.lpDDRec->lpSurface->GetPixelFormat(&pf);
  // Counts the zero bits below the mask, then shifts the mask down for the maximum. A green mask
  // of 0x07E0 gives shift 5 and maximum 63. The count adds to shift, so it must start at 0; an
  // empty mask ends with shift equal to bitCount and maximum 0.
  auto scan = [&](DWORD mask, int& shift, int& max) {
    for (int bit = 0; bit < pf.bitCount; ++bit) {
      if (mask & (1u << bit)) {
        max = static_cast<int>(mask >> shift);
        return;
      }
      ++shift;
    }
  };
  scan(pf.rMask, out->nShiftR, out->nMaxR);
  scan(pf.gMask, out->nShiftG, out->nMaxG);
  scan(pf.bMask, out->nShiftB, out->nMaxB);
}

// A Direct3D 9 Reset returns these states to the runtime's defaults, so they must be set again
// after one. Culling is off so that a quad is drawn whichever way its vertices wind, and with
// depth testing off later draws cover earlier ones.
void DDSetDefaultState() {
  if (!lpDevice) return;
  lpDevice->SetRenderState(D3DRS::CullMode, D3DCULL_NONE);
  lpDevice->SetRenderState(D3DRS::ZEnable, FALSE);
  lpDevice->SetRenderState(D3DRS::AlphaBlendEnable, TRUE);
  lpDevice->SetRenderState(D3DRS::SrcBlend, D3DBLEND_SRCALPHA);
  lpDevice->SetRenderState(D3DRS::DestBlend, D3DBLEND_INVSRCALPHA);
  lpDevice->SetRenderState(D3DRS::DiffuseMaterialSource, D3DMCS_COLOR1);
  lpDevice->SetRenderState(D3DRS::ColorVertex, TRUE);
  for (DWORD s = 0; s < 2; ++s) {
    lpDevice->SetSamplerState(s, D3DSAMP::AddressU, D3DTADDRESS_WRAP);
    lpDevice->SetSamplerState(s, D3DSAMP::AddressV, D3DTADDRESS_WRAP);
    // Point sampling takes single texels, so colours are not mixed with their neighbours.
    lpDevice->SetSamplerState(s, D3DSAMP::MinFilter, D3DTEXF_POINT);
    lpDevice->SetSamplerState(s, D3DSAMP::MagFilter, D3DTEXF_POINT);
  }
}
