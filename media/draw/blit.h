#pragma once
// Fills, blits and batches: the drawing primitives, the same calls on both
// back ends. Colours are palette numbers of g_Palette (palette.h) or colour
// values; blit flag 1 skips the source's transparent pixels, 0 copies all.
//
// 3-D: a blit onto a render target is a textured quad; a fill is an
// untextured quad, or a Clear where a keyed target must become transparent;
// a blit into a surface that is no render target, or out of a system-memory
// texture, runs on locked pixels (and is drawn at once, also inside an open
// sprite batch). 2-D: every call is a clipped Blt or BltFast.
//
// Called on the thread that owns the frame; the batches and the scene flag
// are plain globals.
#include <utility>
#include <vector>

#include "media/draw/context.h"
#include "platform/core/types.h"

struct FillBatchRec {
  SD* lpSD;
  int x, y, w, h;  // clipped
  DWORD dwColor;   // ARGB
};

struct SpriteBatchRec {
  int nOrder;
  SD* lpDst;
  SD* lpSrc;
  int dx, dy, dw, dh, sx, sy, sw, sh;  // clipped
  DWORD dwFlags;
  DWORD dwVertexColor, dwColorOp, dwAlphaOp;
  int nReserved;
};

struct FillBatch {
  int bOpen = 0;
  std::vector<FillBatchRec> records;
};

struct SpriteBatch {
  int bOpen = 0;
  int nDepth = 0;  // nested Begin calls; the outermost End draws
  std::vector<SpriteBatchRec> records;
  int nCount = 0;  // blits queued since the batch opened
  int bSort = 0;
  std::vector<std::pair<SD*, int>> priorities;  // source -> priority added to nOrder
};

extern FillBatch g_FillBatch;
extern SpriteBatch g_SpriteBatch;

// Fills with a palette number 0..255 (above: value 0). Both edges of the
// rectangle are clipped to the surface. False when nothing could be drawn.
bool DDFillRect(SD* lpSD, int x, int y, int w, int h, DWORD dwPalNum);
bool DDFillSurface(SD* lpSD, DWORD dwPalNum);
// 3-D: an ARGB colour; 2-D: a pixel value of the display format.
bool DDFillRectColor(SD* lpSD, int x, int y, int w, int h, DWORD dwColor);
// 3-D fill batch (no effect in 2-D mode): fills between the two are drawn
// at the end, grouped by target.
void DDBeginFillBatch();
void DDEndFillBatch();

// 3-D, a source with a link: maps a rectangle onto the mirrored cells.
void DDMirrorRect(SD* lpSrc, int* sx, int* sy, int* sw, int* sh);
// Adjusts both rectangles to the surfaces; false when nothing is left.
bool DDClipRect(SD* lpDst, int* dx, int* dy, int* dw, int* dh, SD* lpSrc, int* sx, int* sy, int* sw, int* sh);
// Copies a w x h rectangle. False when nothing was drawn.
bool DDBltFast(SD* lpDst, int x, int y, int w, int h, SD* lpSrc, int sx, int sy, DWORD dwFlags);
// Copies with stretching; a negative source width or height mirrors (3-D
// only: 2-D draws nothing then).
bool DDBlt(SD* lpDst, int dx, int dy, int dw, int dh, SD* lpSrc, int sx, int sy, int sw, int sh, DWORD dwFlags);
// 3-D blit batch: blits between the two are drawn at the end (sorted by
// order when bSort), in runs of equal source, target and states. Nested
// pairs join the outer batch.
void DDBeginSpriteBatch(int bSort);
void DDEndSpriteBatch();

// Text from a bitmap-font sheet of 16 cells per row (cell = low and high
// nibble of the byte; half-width katakana 0xA6-0xBF in rows 0-1, 0xC0-0xDD
// in rows 8-9). DDPrintf formats into 256 bytes first.
void DDDrawBitmapText(SD* lpDst, int x, int y, int nCellW, int nCellH, SD* lpSheet, const char* szText);
void DDPrintf(SD* lpDst, int x, int y, int nCellW, int nCellH, SD* lpSheet, const char* fmt, ...)
    __attribute__((format(printf, 7, 8)));
