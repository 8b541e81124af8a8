#pragma once
// Surfaces: the surface descriptor SD, the numbered surface table built from
// the game's BMP files, creation (blank and from files), the palette file and
// the transparent colour, the palette-index image, release, and the scoped
// pixel lock.
//
// Every function branches on the back end opened by DDInit (device.h): with
// lpDTCon set an SD owns a texture of the software 3-D device, with DDInfo set
// an offscreen surface of the software 2-D layer. All of it runs on the thread
// that owns the frame (the main thread during start-up, shut-down and the
// recovery after a lost device, while the drawing thread waits).
//
// Failures are reported as the functions below say, to the report log (and
// the switched-off debug log); a surface whose creation failed stays without
// pixels, and every fill, blit, lock and effect on it does nothing.
#include <vector>

#include "media/draw/context.h"
#include "platform/core/types.h"

// One row of the surface table.
struct SurfaceDef {
  char szFile[260] = {};  // BMP path, or "E" for a blank surface
  int bTransmit = 0, nMemPlace = 0, nMemoryType = 0, bLink = 0, bKeepIndex = 0, bOptional = 0;
  int nMirrorW = 0, nMirrorH = 0, nWidth = 0, nHeight = 0;  // the last two for blank rows only
  void Set(const char* file, int transmit, int memPlace, int memoryType, int link, int keepIndex, int optional,
           int mirrorW, int mirrorH, int width, int height);
};

constexpr int SURFACE_TABLE_SIZE = 23;
extern SurfaceDef g_SurfaceDef[SURFACE_TABLE_SIZE];
extern SD g_SD[SURFACE_TABLE_SIZE];

// 3-D only: every blank or file SD that owns a texture, in creation order
// (not linked ones, and not again when a restore recreates it).
extern std::vector<SD*> DDSurfaceList;

// The transparent colour as a pixel value of the display format: the 2-D
// source colour key of every keyed surface.
extern DWORD g_dwColorKey;

// Results of DDCreateSurfaceFromFile.
constexpr int MIRROR_ERR = 1;         // the mirrored sheet failed
constexpr int CREATESURFACE_ERR = 4;  // the surface cannot be created (also its vertex buffer)
constexpr int LOADIMAGE_ERR = 8;      // the picture cannot be loaded
constexpr int SETCOLORKEY_ERR = 9;

// A blank surface; with bRestore only what a device reset destroyed is made
// again. False on failure (reported).
bool DDCreateSurface(SD* lpSD, int nWidth, int nHeight, int bTransmit, int nMemPlace, DTMEMORYTYPE nType, int bLink,
                     int bRestore);
// A surface from a BMP file: 0, or MIRROR_ERR, CREATESURFACE_ERR,
// LOADIMAGE_ERR, or the negative result of the texture creation. A path that
// does not fit szFileName is a load failure.
int DDCreateSurfaceFromFile(SD* lpSD, const char* szFile, int bTransmit, int nBpp, int nMemPlace, DTMEMORYTYPE nType,
                            int bLink, int bKeepIndex, int nMirrorW, int nMirrorH, int bRestore);
// Writes the name of codes 4, 8 and 9 to the debug log and returns false for
// them; true for every other code.
bool DDSurfaceErrName(int code);
// (Re)creates the listed entries of `table` from the definition table given
// to DDInit, releasing each first. A failed optional row is skipped; another
// failure shows its box ("%s の読み込みに失敗！", or the out-of-memory box
// for blank rows) and returns false.
bool DDCreateSurfaceTable(SD* table, const int* indices, int count);
// Releases the SD's records and resources; sizes and names stay. Null does
// nothing. DDReleaseSurface is the same.
void DDReleaseSD(SD* lpSD);
void DDReleaseSurface(SD* lpSD);
// Creates the back end's record of an SD when it is missing.
void DDAllocSurfaceData(SD* lpSD);
// The palette from an 8-bit BMP (colour table, or the pixel block at (0, 8)
// at 16 and 32 bits). False when the picture cannot be loaded or the block
// that this depth needs could not be read. The third argument is ignored.
bool DDLoadPaletteFromFile(PALETTEENTRY pal[256], const char* szFile, int);
// The transparent colour from the top-left pixel of a picture.
bool DDSetTransmit(const char* szFile);
// The transparent colour from 8-bit components (3-D only; nothing without it).
void DDSetTransmit(BYTE cbRed, BYTE cbGreen, BYTE cbBlue);

// 2-D: copies a BMP into an existing surface of its size (mirrored cells of
// nMirrorW x nMirrorH when given; a partial last cell stays empty). True at
// once in 3-D mode or for an empty name.
bool CopyBitmap(SD* lpSD, const char* szFile, int nBpp, int bKeepIndex, int nMirrorW, int nMirrorH);
// 2-D: CopyBitmap of the surface's own file; 3-D: true.
bool DDRecopySurface(SD* lpSD, int nBpp);
// 3-D: lpDst's cells of width nMirrorW become lpSrc's mirrored (only for a
// width without a height; true at once otherwise).
bool CreateMirror(SD* lpDst, SD* lpSrc, int nMirrorW, int nMirrorH);
// The palette-index image: each pixel's first matching entry of g_Palette
// (0 when none matches). False (with the out-of-memory box) when the surface
// cannot be locked.
bool DDMakeIndexImage(SD* lpSD);
// 3-D: surface 8 of the table draws from surface 7.
void SetSurfaceLinks();
