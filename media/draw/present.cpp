// The 3-D present and the virtual back buffer.
#include "media/draw/device.h"

#include "media/draw/blit.h"
#include "media/draw/context.h"
#include "platform/core/clock.h"
#include "platform/gfx/presenter.h"

void DDSetVirBackBuffer(int bOn) {
  if (!lpDTCon) return;
  if (lpDTCon->bVirBack && !bOn && DDHasSurface(&g_VirBackBuffer)) DDCopyVirBackBuffer(&g_BackBuffer, &g_VirBackBuffer);
  lpDTCon->bVirBack = bOn;
  // The resting target is the other one of the pair, as the system has it.
  lpDTCon->lpRestTarget = bOn ? &g_BackBuffer : &g_VirBackBuffer;
  if (DDHasSurface(lpDTCon->lpRestTarget) && lpDevice) {
    lpDevice->SetRenderTarget(0, lpDTCon->lpRestTarget->lpDT->lpSurface);
  }
}

void DDCopyVirBackBuffer(SD* lpDst, SD* lpSrc) {
  if (!lpDTCon || !lpSrc) return;
  lpDTCon->bVirCopy = 1;
  DDSetAlphaOp(D3DTOP_DISABLE);
  DDBltFast(lpDst, 0, 0, lpSrc->nWidth, lpSrc->nHeight, lpSrc, 0, 0, 0);
  DDSetAlphaOp(D3DTOP_SELECTARG1);
  lpDTCon->bVirCopy = 0;
}

bool DDFlip(int nFrameRate, int bShowFPS, SD* lpFontSheet) {
  if (!lpDTCon || !lpDevice) return true;
  if (lpDTCon->bVirBack) DDCopyVirBackBuffer(&g_BackBuffer, &g_VirBackBuffer);
  // Paced by the timer whatever VSync says: the display's rate is not ours.
  while (!DDWaitFrame(static_cast<unsigned>(nFrameRate < 0 ? 0 : nFrameRate), bShowFPS, lpFontSheet)) Sleep(1);
  DDEndScene();
  if (lpDevice->Present() == D3DERR_DEVICELOST) {
    if (g_DDConfig.nWindowMode == 0) PresenterMinimize();
    return false;
  }
  return true;
}
