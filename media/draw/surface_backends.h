#pragma once
// The two back ends' halves of surface creation, one file each
// (surface_d3d.cpp, surface_ddraw.cpp) behind the dispatch of surface.cpp,
// and what they share. Internal to the drawing layer; the contracts are
// those of surface.h.
#include <cstring>

#include "media/draw/context.h"
#include "platform/gfx/bmp.h"

// 3-D (lpDTCon and a device): the SD's record exists.
bool CreateSurface3D(SD* lpSD, int nWidth, int nHeight, int bTransmit, int nMemPlace, DTMEMORYTYPE nType, int bLink,
                     int bRestore);
int CreateSurfaceFromFile3D(SD* lpSD, const char* file, int bTransmit, int nBpp, int nMemPlace, DTMEMORYTYPE nType,
                            int bLink, int bKeepIndex, int nMirrorW, int nMirrorH, int bRestore);
// 2-D (DDInfo): the SD's record exists.
bool CreateSurface2D(SD* lpSD, int nWidth, int nHeight, int bTransmit, int nMemPlace);
int CreateSurfaceFromFile2D(SD* lpSD, const char* file, int bTransmit, int nMemPlace, int bKeepIndex, int nMirrorW,
                            int nMirrorH);
// 2-D: the picture's pixels into the surface by the rules of its depth, with
// mirrored cells; the sizes, mirror cells and name are stored, and the index
// image is made (or freed) as bKeepIndex says.
bool CopyImage(SD* lpSD, const BmpImage& img, const char* szFile, int bKeepIndex, int nMirrorW, int nMirrorH);

// A name into a fixed field; false (nothing copied) when it does not fit.
template <size_t N>
bool CopyName(char (&dst)[N], const char* src) {
  size_t n = src ? std::strlen(src) : 0;
  if (n >= N) return false;
  if (src != dst) std::memmove(dst, src ? src : "", n + 1);
  return true;
}

template <typename T>
void ReleaseRef(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Drops the resources of a 3-D record (the record itself stays).
void ReleaseDT(DT* dt);
void ReleaseDDRec(DDRec* rec);
void FreeIndexImage(BYTE*& image);
DWORD OpaqueArgb(const RGBTRIPLE& c);
// A texture the scene needs cannot be made: the context's failure box, and
// the run ends.
void TextureFailure();
