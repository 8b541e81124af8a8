/*
 * Holds the global drawing state and the helpers that the fills and blits use to resolve surfaces,
 * open the scene, switch targets and reach pixels. Whether lpDTCon is set chooses between Direct3D
 * and DirectDraw in nearly every function. A surface is resolved by following its link and then
 * redirecting the back buffer, after which it can be a target or be locked. SDLockGuard gives both
 * modes the same view of the pixels.
 */
#include "media/draw/context.h"

#include "platform/gfx/pixel.h"
#include "shell/log.h"

DDConfig g_DDConfig;
// Null means 2-D mode, so code that touches its fields tests it first.
DTCon* lpDTCon = nullptr;
DDINFO* DDInfo = nullptr;
ChannelLayout g_PixelLayout;
ChannelLayout g_BackBufferLayout;
SD g_BackBuffer;
SD g_VirBackBuffer;
SD g_WorkSD;
SD g_PrimarySD;
SD g_DDWorkSD;
D3DObject* g_lpD3D = nullptr;
D3DDevice* lpDevice = nullptr;
DDrawObject* g_lpDD = nullptr;
DDrawPalette* g_lpDDPalette = nullptr;
DDrawClipper* g_lpDDClipper = nullptr;
RECT g_ClientRect = {0, 0, 0, 0};
int g_nDesktopBpp = 0;

bool DDHasSurface(const SD* lpSD) {
  if (!lpSD) return false;
  if (lpDTCon) {
    // In 3-D mode a linked SD is judged by the surface it links to, not by its own.
    if (lpSD->lpLink) lpSD = lpSD->lpLink;
    return lpSD->lpDT && lpSD->lpDT->lpSurface;
  }
  return lpSD->lpDDRec && lpSD->lpDDRec->lpSurface;
}

// Swaps the caller's pointer when it is the real back buffer and bVirBack is set; true tells that
// it was swapped.
bool DDRedirectBackBuffer(SD** ppSD) {
  if (!lpDTCon || !lpDTCon->bVirBack || !ppSD || *ppSD != &g_BackBuffer) return false;
  *ppSD = &g_VirBackBuffer;
  return true;
}

void DDFollowLink(SD** ppSD) {
  // One link is followed, not a chain.
  if (lpDTCon && ppSD && *ppSD && (*ppSD)->lpLink) *ppSD = (*ppSD)->lpLink;
}

void DDAdjustTextureSize(int* w, int* h) {
  if (!lpDTCon || !w || !h) return;
  // Rounds up to a power of two: 100 finds 64 as the highest power within it and gives 128, while
  // 64 stays 64.
  auto up = [](int v) {
    if (v <= 0 || (v & (v - 1)) == 0) return v;
    int high = 1;
    while ((high << 1) <= v) high <<= 1;
    return high << 1;
  };
  if (lpDTCon->bPow2) {
    *w = up(*w);
    *h = up(*h);
  }
  // Squaring comes after the rounding, so the larger side is already a power of two where one is
  // required: 100 x 30 becomes 128 x 32, then 128 x 128.
  if (lpDTCon->bSquareOnly) *w = *h = (*w > *h ? *w : *h);
}

bool DDCheckTextureSize(int w, int h) {
  if (!lpDTCon) return true;
  // Both sides are tested before returning, so a picture too large in both gets both messages.
  bool ok = true;
  if (w > lpDTCon->Caps.MaxTextureWidth) {
    ReportLogECF("このビデオカードでは横幅%dを超える画像はサポートされていません！", lpDTCon->Caps.MaxTextureWidth);
    ok = false;
  }
  if (h > lpDTCon->Caps.MaxTextureHeight) {
    ReportLogECF("このビデオカードでは縦幅%dを超える画像はサポートされていません！", lpDTCon->Caps.MaxTextureHeight);
    ok = false;
  }
  return ok;
}

void DDSetDefaultVertexColor() {
  // White leaves the texture's colours unchanged under the default modulate operation.
  if (lpDTCon) lpDTCon->dwVertexColor = 0xFFFFFFFFu;
}

void DDSetDefaultColorOp() {
  if (lpDTCon) lpDTCon->dwColorOp = D3DTOP_MODULATE;
}

void DDSetAlphaOp(DWORD op) {
  if (lpDTCon) lpDTCon->dwAlphaOp = op;
}

void DDSetDefaultAlphaOp() {
  // Argument 1 is the texture in a blit, so alpha comes from the picture and the vertex alpha has
  // no effect.
  if (lpDTCon) lpDTCon->dwAlphaOp = D3DTOP_SELECTARG1;
}

bool DDBeginScene() {
  if (!lpDTCon || !lpDevice) return false;
  // Each drawing call may ask for the scene; the first one opens it and the flag lets the others
  // pass until DDEndScene.
  if (lpDTCon->bInScene) return true;
  HRESULT hr = lpDevice->BeginScene();
  if (hr != D3D_OK) {
    ReportLogECF("BeginScene Err %x", static_cast<unsigned>(hr));
    return false;
  }
  lpDTCon->bInScene = 1;
  return true;
}

void DDEndScene() {
  if (!lpDTCon || !lpDevice || !lpDTCon->bInScene) return;
  lpDevice->EndScene();
  lpDTCon->bInScene = 0;
}

// The index argument is ignored and target 0 is set.
bool DDSetRenderTarget(int, SD* lpSD) {
  if (!lpDevice || !lpSD || !lpSD->lpDT || !lpSD->lpDT->bRenderTarget || !lpSD->lpDT->lpSurface) return false;
  HRESULT hr = lpDevice->SetRenderTarget(0, lpSD->lpDT->lpSurface);
  if (hr != D3D_OK) {
    ReportLogECF("SetRenderTarget Err %x (%s)", static_cast<unsigned>(hr), lpSD->szFileName);
    return false;
  }
  return true;
}

void DDBackToRestTarget() {
  if (lpDTCon && lpDTCon->lpRestTarget && DDHasSurface(lpDTCon->lpRestTarget))
    DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

bool DDLock(SD* lpSD, DDSurfaceDesc* desc, BYTE** bits, int nBpp) {
  if (lpDTCon) {
    ECLogF("D3DではDDLockは未対応");
    if (bits) *bits = nullptr;
    // This returns true with a null pointer in 3-D mode, so callers have to test the pointer as
    // well.
    return true;
  }
  if (!desc || !DDHasSurface(lpSD)) return false;
  desc->dwSize = 124;
  if (lpSD->lpDDRec->lpSurface->Lock(nullptr, desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  if (bits && (nBpp == 8 || nBpp == 16 || nBpp == 24 || nBpp == 32)) *bits = static_cast<BYTE*>(desc->lpSurface);
  return true;
}

bool SDLockGuard::Lock(SD* lpSD) {
  // An earlier lock is released first, so one guard can be used for several surfaces in turn.
  Unlock();
  if (!lpSD) return false;
  if (lpDTCon) {
    DDFollowLink(&lpSD);
    DDRedirectBackBuffer(&lpSD);
    DT* dt = lpSD->lpDT;
    if (!dt || !dt->lpSurface || !lpDevice) return false;
    D3DLockedRect lr;
    // The pixels of a render target are reached through a system-memory copy, fetched here and
    // sent back by Unlock. This waits for the device and is slow.
    if (dt->bRenderTarget && lpSD != &g_BackBuffer) {
      if (!dt->lpSystemSurface || lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface) != D3D_OK) {
        ECLogF("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
        return false;
      }
      if (dt->lpSystemSurface->LockRect(&lr, nullptr, 0) != D3D_OK) {
        ECLogF("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
        return false;
      }
    } else if (dt->lpSurface->LockRect(&lr, nullptr, 0) != D3D_OK) {
      DebugBoxF("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
      return false;
    }
    m_nBpp = PixelFormatBits(dt->lpSurface->Format());
    m_nBytesPerPixel = m_nBpp / 8;
    m_pBits = static_cast<BYTE*>(lr.pBits);
    // The pitch is turned from bytes into pixels: 2560 bytes at 4 bytes per pixel give 640.
    m_nPitch = lr.Pitch / m_nBytesPerPixel;
    // Set last, so that after a failed lock Unlock finds nothing to release.
    m_lpSD = lpSD;
    return true;
  }
  DDSurfaceDesc desc;
  BYTE* bits = nullptr;
  if (!DDLock(lpSD, &desc, &bits, g_DDConfig.nBpp) || !bits) return false;
  m_nBpp = desc.pixelFormat.bitCount;
  m_nBytesPerPixel = m_nBpp / 8;
  m_pBits = bits;
  m_nPitch = desc.pitch / m_nBytesPerPixel;
  m_lpSD = lpSD;
  return true;
}

void SDLockGuard::Unlock() {
  if (!m_lpSD) return;
  if (DT* dt = m_lpSD->lpDT) {
    // The branches follow the same choice as Lock: the back buffer was locked directly even if it
    // is a render target, so it is tested first.
    if (m_lpSD == &g_BackBuffer) {
      if (dt->lpSurface && dt->lpSurface->UnlockRect() != D3D_OK) {
        ECLogF("Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
      }
    } else if (dt->bRenderTarget) {
      if (dt->lpSystemSurface->UnlockRect() != D3D_OK) {
        ECLogF("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
      }
      // The copy has to be unlocked before it can be sent back. This happens after every lock of
      // such a target, even one that just read.
      if (lpDevice && lpDevice->UpdateSurface(dt->lpSystemSurface, dt->lpSurface) != D3D_OK) {
        DebugBoxF(
            "FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, NULL)");
      }
    } else if (dt->lpSurface && dt->lpSurface->UnlockRect() != D3D_OK) {
      ECLogF("D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
    }
  } else if (m_lpSD->lpDDRec && m_lpSD->lpDDRec->lpSurface) {
    m_lpSD->lpDDRec->lpSurface->Unlock(nullptr);
  }
  // With the pointer cleared, a second Unlock does nothing.
  m_lpSD = nullptr;
  m_pBits = nullptr;
}
