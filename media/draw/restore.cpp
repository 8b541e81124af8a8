/*
 * Brings surfaces and fonts back after video memory is lost. The Direct3D path releases what
 * blocks a reset, resets the device and builds the listed surfaces again from the settings kept in
 * their SD and DT records. The DirectDraw path restores lost surfaces in place and refills them.
 * In both, fonts come last, once the surfaces are back.
 */
#include "media/draw/restore.h"

#include <cstring>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "platform/gfx/presenter.h"
#include "shell/log.h"

namespace {

// "E" in place of a file name marks a blank surface that has only a size.
bool HasPicture(const SD* sd) { return sd->szFileName[0] != 0 && std::strcmp(sd->szFileName, "E") != 0; }

}  // namespace

int DDRestoreSurface() {
  ECLog("Restore In");
  if (!lpDTCon) {
    ECLog("DDではDDRestoreSurfaceは未対応");
    return 1;
  }
  // Whether a reset is possible is asked before anything is released: a device
  // that is still lost keeps every resource, and the request comes again with
  // the next failed present.
  HRESULT level = lpDevice->TestCooperativeLevel();
  // A device that works normally also ends here with 0, since only one awaiting a reset may go on.
  if (level != D3DERR_DEVICENOTRESET) {
    ECLog("復旧失敗…リセット可能な状態ではありません…");
    return 0;
  }
  // Reset fails while video-memory resources are still held; system-memory ones survive it. The DT
  // records stay, because the rebuilding loop below reads its parameters from them.
  for (SD* sd : DDSurfaceList) {
    if (!sd->lpDT || sd->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM) continue;
    if (sd->lpDT->lpSurface) sd->lpDT->lpSurface->Release();
    if (sd->lpDT->lpTexture) sd->lpDT->lpTexture->Release();
    sd->lpDT->lpSurface = nullptr;
    sd->lpDT->lpTexture = nullptr;
  }
  for (size_t i = 0; i < DDFontList.size(); ++i) ECLogF("Font i = %d", static_cast<int>(i));
  if (g_BackBuffer.lpDT && g_BackBuffer.lpDT->lpSurface) {
    g_BackBuffer.lpDT->lpSurface->Release();
    g_BackBuffer.lpDT->lpSurface = nullptr;
  }
  ECLog("a-");
  ECLog("a");
  DDEndScene();  // a device is reset outside a scene
  if (lpDevice->Reset(&lpDTCon->PresentParams) != D3D_OK) return 0;
  // A reset clears the device's render states, so they are set again before anything is drawn.
  DDSetDefaultState();
  lpDevice->GetBackBuffer(0, 0, &g_BackBuffer.lpDT->lpSurface);
  int i = 0;
  for (SD* sd : DDSurfaceList) {
    ECLogF("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", i++, sd->szSurfaceType,
           sd->szFileName, sd->nWidth, sd->nHeight);
    DT* dt = sd->lpDT;
    if (HasPicture(sd)) {
      // A failure is only logged, so one missing file does not keep the other surfaces from being
      // rebuilt.
      if (DDCreateSurfaceFromFile(sd, sd->szFileName, dt->bTransmit, 32, sd->nMemPlace, dt->nMemoryType,
                                  sd->lpLink != nullptr, dt->lpIndexImage != nullptr, sd->nMirrorW, sd->nMirrorH,
                                  1) != 0)
        ECLog("Err");
    } else {
      if (!DDCreateSurface(sd, sd->nWidth, sd->nHeight, dt->bTransmit, sd->nMemPlace, dt->nMemoryType,
                           sd->lpLink != nullptr, 1))
        ECLog("Err");
      sd->bLostContent = 1;
    }
  }
  for (Font* font : DDFontList) font->RestoreCaches();
  // Undoes the minimising that DDFlip does in full screen when the device is lost.
  if (g_DDConfig.nWindowMode == 0) PresenterShowNormal();
  ECLog("Restore Out");
  return 1;
}

bool DDRestore() {
  if (lpDTCon) {
    ECLog("D3DではDDRestoreは未対応");
    return true;
  }
  DDrawSurface* primary = g_PrimarySD.lpDDRec ? g_PrimarySD.lpDDRec->lpSurface : nullptr;
  if (!primary || primary->IsLost() != DDERR_SURFACELOST) return true;
  // Restore gives the memory back but not the pixels, so the contents have to be filled in
  // separately.
  primary->Restore();
  if (g_BackBuffer.lpDDRec && g_BackBuffer.lpDDRec->lpSurface &&
      g_BackBuffer.lpDDRec->lpSurface->IsLost() == DDERR_SURFACELOST)
    g_BackBuffer.lpDDRec->lpSurface->Restore();
  for (int i = 0; i < g_DDConfig.nDefCount; ++i) {
    SD* sd = &g_DDConfig.lpSDTable[i];
    DDrawSurface* s = sd->lpDDRec ? sd->lpDDRec->lpSurface : nullptr;
    if (!s || s->IsLost() != DDERR_SURFACELOST) continue;
    s->Restore();
    if (sd->nMemPlace != 0) continue;
    if (HasPicture(sd))
      DDRecopySurface(sd, g_DDConfig.nBpp);
    else
      sd->bLostContent = 1;
  }
  // The working palette, not the master, so a fade or rotation in progress keeps its look.
  if (g_DDConfig.nBpp == 8 && g_lpDDPalette) g_lpDDPalette->SetEntries(0, 0, 256, g_PaletteWork);
  for (Font* font : DDFontList) font->RestoreCaches();
  return true;
}
