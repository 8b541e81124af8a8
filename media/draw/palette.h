#pragma once
// Palette colours on every back end, the fades between scenes and the screen
// effects.
//
// Every colour the game names is a palette number 0..255 of g_Palette. At 8
// bits (2-D, full screen) the display really is palettised; elsewhere palette
// numbers become pixel values and palette effects work on pixels. What an
// entry holds:
//   3-D (16 or 32 bits)  8-bit channels (colour table, then the picture's block)
//   2-D 8 bits           8-bit channels and the PC_ flags (the display palette)
//   2-D 16 bits          channels at the display's precision (0..31 / 0..63)
//   2-D 32 bits          8-bit channels
// Reducing an 8-bit channel to the display's precision rounds to nearest,
// expanding truncates (platform/gfx/pixel.h), everywhere.
//
// Runs on the thread that owns the frame; DDShiftPaletteIndex also on the main
// thread during the recovery after a lost device.
#include "media/draw/context.h"
#include "platform/core/types.h"
#include "platform/gfx/ddraw.h"

extern PALETTEENTRY g_Palette[256];      // the master palette
extern PALETTEENTRY g_PaletteWork[256];  // the working copy that fades and rotations change

// Reads the palette from the 16 x 16 block at (0, 8) of a picture on a 16- or
// 32-bit surface (pixels outside the picture leave their entries alone).
// False when the picture cannot be locked or its depth holds no block.
bool DDSetPalette_UnPal(PALETTEENTRY* pal, SD* lpPicture);
// 2-D 16 bits: an entry as a pixel. 3-D: unsupported, 0.
WORD DDPalToRGB16(const PALETTEENTRY* pe);
// dst[first..last] = src blended towards (r, g, b): factor 256 the source, 0 the colour.
void DDBlendPalette(PALETTEENTRY* dst, int first, int last, int factor, BYTE r, BYTE g, BYTE b,
                    const PALETTEENTRY* src);
// 2-D 16/32 bits: dst = snapshot blended towards (r, g, b). 3-D: unsupported.
void DDFade_UnPal(SD* lpDst, int factor, BYTE r, BYTE g, BYTE b, SD* lpSnapshot);
// One fade step per call over the back buffer; true when the fade has
// completed (that step shows the end state: black, or the full picture).
// Each back end keeps its own angle, which persists between calls.
bool DDFadeOut(PALETTEENTRY* work, int first, int last, BYTE r, BYTE g, BYTE b, double dSpeed,
               const PALETTEENTRY* master, bool bSkip);
bool DDFadeIn(PALETTEENTRY* work, int first, int last, BYTE r, BYTE g, BYTE b, double dSpeed,
              const PALETTEENTRY* master, bool bSkip);
// Tests: re-arms both fades of both back ends.
void DDResetFades();
// dst = src with dst[first..last] rotated by nShift places (taken modulo the
// band): direction 0 towards higher indices, 1 towards lower.
void DDRotatePalette(PALETTEENTRY* dst, int first, int last, int nShift, int nDirection, const PALETTEENTRY* src);
// Recolours pixels of the rectangle: the first from[i] a pixel matches turns
// it into to[i]. False when the surface cannot be locked.
bool DDChangeColor(SD* lpSD, int x, int y, int w, int h, const PALETTEENTRY* from, const PALETTEENTRY* to, int count);
// The second copy of the map characters: palette numbers 7..181 except 43
// become 3 higher (transparent pixels stay). Needs the index image (8 bits:
// the pixels themselves); without one nothing changes.
void DDShiftPaletteIndex(SD* lpSD);
// 16 and 32 bits: the pixels of the rectangle whose number in the index
// image lies in first..last are drawn again in that entry of `pal`, so that a
// rotated working palette animates a picture as the 8-bit display does.
// Transparent pixels stay transparent. Nothing at 8 bits (the display palette
// shows it) or without an index image (DDMakeIndexImage). False when the
// surface cannot be locked.
bool DDRenderIndexImage(SD* lpSD, int x, int y, int w, int h, const PALETTEENTRY* pal, int first, int last);
// The raster effects of the stage's banners: strips shifted along a sine
// wave, and stripes pushed apart.
void DDBltWave(SD* lpDst, int x, int y, int w, int h, int nFreq, double dAmplitude, int nPhase, int nStrip, SD* lpSrc,
               int sx, int sy, DWORD dwFlags, bool bColumns);
void DDBltStripes(SD* lpDst, int x, int y, int w, int h, int nStrip, int nOffset, SD* lpSrc, int sx, int sy,
                  DWORD dwFlags, bool bColumns);
bool DDIsFullScreenBackBuffer(SD* lpSD);
// An outline of thickness t inside (x, y, w, h), in one fill batch.
void DDDrawFrame(SD* lpDst, int x, int y, int w, int h, int t, int nPal);
// The window box of menus and panels: the skin's top-left w x h region at
// (x, y), framed just outside by thickness t in palette colour nPal.
void DDDrawWindow(SD* lpDst, int x, int y, int w, int h, SD* lpSkin, int t, int nPal);
