// The 3-D halves of surface creation: a surface owns a texture of the
// software 3-D device and the quad it is drawn with, or, linked, draws from
// another surface's texture.
#include "media/draw/blit.h"
#include "media/draw/context.h"
#include "media/draw/surface.h"
#include "media/draw/surface_backends.h"
#include "shell/log.h"

namespace {

// A fresh 3-D record, and unless linked its serial and quad; the result of
// the quad's creation.
HRESULT StartRecord(SD* lpSD, DTMEMORYTYPE nType, int bTransmit, int bLink) {
  DT* dt = lpSD->lpDT;
  dt->nMemoryType = nType;
  ReleaseDT(dt);
  dt->bTransmit = bTransmit == 1;
  if (bLink) return D3D_OK;
  dt->nSerial = lpDTCon->nTextureSerial++;
  return lpDevice->CreateVertexBuffer(kQuadVertexBytes, &dt->lpVB);
}

// What a texture is made from: a blank one, or a picture whose pixels of the
// key colour become transparent. `name` goes into the report lines ("空"
// for blank ones).
struct TextureSource {
  int w, h;
  const BmpImage* picture;
  DWORD key;
  const char* name;
};

// The record's texture in its memory type, and its level 0 with its
// description. Type 0 is a render target (blank) or a managed texture
// (picture); when video memory runs out the texture is made in system memory
// instead, where a texture that a device reset left alive is kept. D3D_OK,
// or the result of the call that failed (reported).
HRESULT CreateTextureWithFallBack(DT* dt, const TextureSource& src, bool restoring) {
  auto create = [&](DWORD usage, D3DPool pool) {
    if (src.picture) {
      return lpDevice->CreateTextureFromImage(*src.picture, src.w, src.h, usage, lpDTCon->fmtTexture, pool, src.key,
                                              &dt->lpTexture);
    }
    return lpDevice->CreateTexture(src.w, src.h, 1, usage, lpDTCon->fmtTexture, pool, &dt->lpTexture);
  };
  HRESULT hr;
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
    dt->bRenderTarget = src.picture ? 0 : 1;
    ReleaseRef(dt->lpSurface);
    ReleaseRef(dt->lpTexture);
    hr = src.picture ? create(0, D3DPool::Managed) : create(D3DUSAGE_RENDERTARGET, D3DPool::Default);
    if (hr == D3DERR_OUTOFVIDEOMEMORY) {
      ReportLogECF("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", src.name);
      dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
    } else if (hr != D3D_OK) {
      if (src.picture) ReportLogECF("テクスチャの作成に失敗。(%s)", src.name);
      return hr;
    }
  }
  if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !(restoring && dt->lpTexture)) {
    dt->bRenderTarget = 0;
    ReleaseRef(dt->lpSurface);
    ReleaseRef(dt->lpTexture);
    hr = create(D3DUSAGE_DYNAMIC, D3DPool::SystemMem);
    if (hr != D3D_OK) {
      if (src.picture) {
        ReportLogECF("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(hr), src.name);
      } else {
        ReportLogECF("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(hr));
      }
      TextureFailure();
      return hr;
    }
  }
  ReleaseRef(dt->lpSurface);
  hr = dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
  if (hr != D3D_OK) {
    ReportLogECF("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(hr));
    return hr;
  }
  dt->lpSurface->GetDesc(&dt->Desc);
  return D3D_OK;
}

// The texture size the device takes for a surface of w x h; a size beyond
// its maximum is only reported.
void FitTextureSize(int* w, int* h, const char* name) {
  DDAdjustTextureSize(w, h);
  if (!DDCheckTextureSize(*w, *h)) ReportLogECF("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", name);
}

}  // namespace

bool CreateSurface3D(SD* lpSD, int nWidth, int nHeight, int bTransmit, int nMemPlace, DTMEMORYTYPE nType, int bLink,
                     int bRestore) {
  DT* dt = lpSD->lpDT;
  if (!bRestore) {
    CopyName(lpSD->szSurfaceType, "OffScreen");
    CopyName(lpSD->szFileName, "E");
    if (StartRecord(lpSD, nType, bTransmit, bLink) != D3D_OK) {
      ReportLogECF("CreateVertexBuffer Err");
      return false;
    }
  }
  if (bLink) {
    lpSD->nWidth = lpSD->nRealWidth = nWidth;
    lpSD->nHeight = lpSD->nRealHeight = nHeight;
    lpSD->nMemPlace = nMemPlace;
    return true;
  }
  int w = nWidth, h = nHeight;
  FitTextureSize(&w, &h, "空");
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
  if (CreateTextureWithFallBack(dt, TextureSource{w, h, nullptr, 0, "空"}, bRestore) != D3D_OK) return false;
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !bRestore) {
    ReleaseRef(dt->lpSystemSurface);
    const HRESULT hr = lpDevice->CreateOffscreenPlainSurface(dt->Desc.Width, dt->Desc.Height, dt->Desc.Format,
                                                             D3DPool::SystemMem, &dt->lpSystemSurface);
    if (hr != D3D_OK) {
      ReportLogECF("CreateOffscreenPlainSurface Err hr = %x", static_cast<unsigned>(hr));
      TextureFailure();
      return false;
    }
  }
  lpSD->nWidth = nWidth;
  lpSD->nHeight = nHeight;
  lpSD->nRealWidth = dt->Desc.Width;
  lpSD->nRealHeight = dt->Desc.Height;
  if (dt->bRenderTarget && lpDevice->SetRenderTarget(0, dt->lpSurface) == D3D_OK) {
    lpDevice->Clear(0, nullptr, lpDTCon->dwKeyColor);
    DDBackToRestTarget();
  }
  if (!bRestore) DDSurfaceList.push_back(lpSD);
  return true;
}

int CreateSurfaceFromFile3D(SD* lpSD, const char* file, int bTransmit, int nBpp, int nMemPlace, DTMEMORYTYPE nType,
                            int bLink, int bKeepIndex, int nMirrorW, int nMirrorH, int bRestore) {
  DT* dt = lpSD->lpDT;
  if (!bRestore) {
    CopyName(lpSD->szSurfaceType, "OffScreenFromFile");
    if (!CopyName(lpSD->szFileName, file)) {
      ReportLogECF("LoadImage Err %s", file);
      return LOADIMAGE_ERR;
    }
    const HRESULT hr = StartRecord(lpSD, nType, bTransmit, bLink);
    if (hr != D3D_OK) {
      ReportLogECF("CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
      return CREATESURFACE_ERR;
    }
  }
  BmpImage img;
  if (LoadBmp(file, img) != BmpError::None) {
    if (*file) ReportLogECF("LoadImage Err %s", file);
    return LOADIMAGE_ERR;
  }
  if (bLink) {
    // A linked surface owns no texture: its real size is the picture's.
    lpSD->nWidth = lpSD->nRealWidth = img.width;
    lpSD->nHeight = lpSD->nRealHeight = img.height;
  } else {
    int w = img.width, h = img.height;
    FitTextureSize(&w, &h, file);
    const DWORD key = OpaqueArgb(g_DDConfig.nBpp == 16 ? lpDTCon->rgbFileKey16 : lpDTCon->rgbTransmit);
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
      ECLogF(
          "DDCreateSurfaceFromFile Err "
          "DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
      dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    }
    const HRESULT hr = CreateTextureWithFallBack(dt, TextureSource{w, h, &img, key, file}, bRestore);
    if (hr != D3D_OK) return hr;
    lpSD->nWidth = img.width;
    lpSD->nHeight = img.height;
    lpSD->nRealWidth = dt->Desc.Width;
    lpSD->nRealHeight = dt->Desc.Height;
    if (nMirrorW || nMirrorH) {
      SD temp;
      DDCreateSurfaceFromFile(&temp, file, bTransmit, nBpp, nMemPlace, nType, 0, 0, 0, 0, 0);
      const bool ok = CreateMirror(lpSD, &temp, nMirrorW, nMirrorH);
      DDReleaseSD(&temp);
      if (!ok) {
        ReportLogECF("CreateMirror Err");
        return MIRROR_ERR;
      }
    }
    if (!bRestore) DDSurfaceList.push_back(lpSD);
  }
  lpSD->nMirrorW = nMirrorW;
  lpSD->nMirrorH = nMirrorH;
  lpSD->nMemPlace = nMemPlace;
  FreeIndexImage(dt->lpIndexImage);
  if (bKeepIndex && nBpp != 8 && !bLink) DDMakeIndexImage(lpSD);
  return 0;
}

bool CreateMirror(SD* lpDst, SD* lpSrc, int nMirrorW, int nMirrorH) {
  if (!lpDTCon || nMirrorW == 0 || nMirrorH != 0) return true;
  if (!lpDst || !lpSrc || !lpDst->lpDT) return false;
  if (lpDst->lpDT->bRenderTarget && DDBeginScene() && DDSetRenderTarget(0, lpDst)) {
    lpDevice->Clear(0, nullptr, 0);  // the transparent pixel value
    DDBackToRestTarget();
  }
  const int m = nMirrorW;
  for (int i = 0; i < lpSrc->nWidth / m; ++i) {
    DDBlt(lpDst, i * m, 0, m, lpSrc->nHeight, lpSrc, i * m + m, 0, -m, lpSrc->nHeight, 0);
  }
  return true;
}
