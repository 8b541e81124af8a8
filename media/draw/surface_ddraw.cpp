// The 2-D halves of surface creation: a surface is an offscreen surface of the
// software 2-D layer, its picture copied in by the rules of the display depth.
#include "media/draw/blit.h"
#include "media/draw/context.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/draw/surface_backends.h"
#include "platform/gfx/pixel.h"
#include "shell/log.h"

namespace {

// Destination column of picture column x with mirrored cells of width m
// (-1 from the first column of a partial last cell on: nothing more of the row).
int MirrorMap(int x, int m, int size) {
  if (m <= 0) return x;
  // The first column of a cell maps to the cell's last one, so a cell reaching past size is caught
  // at its start: with m 4 and size 11, columns 0 to 3 give 3, 2, 1, 0 and column 8 gives 11,
  // hence -1. Column 9 would give 10 again, so a caller must stop at the first -1 and not skip it.
  int mapped = m * (x / m + 1) - (x % m) - 1;
  return mapped < size ? mapped : -1;
}

}  // namespace

// Tries the requested placement and, unless that was system memory already, tries system memory
// once more. Sizes are stored only once a surface exists, so after a false return lpSD still has
// its old sizes although its record has been released.
bool CreateSurface2D(SD* lpSD, int nWidth, int nHeight, int bTransmit, int nMemPlace) {
  DDRec* rec = lpSD->lpDDRec;
  ReleaseDDRec(rec);
  DDSurfaceDesc desc;
  desc.caps = DDSCAPS_OFFSCREENPLAIN | (nMemPlace == 1 ? DDSCAPS_SYSTEMMEMORY : 0);
  desc.width = nWidth;
  desc.height = nHeight;
  int place = nMemPlace == 1 ? 1 : 0;
  if (g_lpDD->CreateSurface(desc, &rec->lpSurface) != DD_OK) {
    if (place == 1) {
      ReportLogECF("CreateSurface System Err");
      return false;
    }
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    place = 1;
    if (g_lpDD->CreateSurface(desc, &rec->lpSurface) != DD_OK) {
      ReportLogECF("CreateSurface Video -> System Err");
      return false;
    }
  }
  if (bTransmit == 1) {
    // The key is a single colour, hence low equals high. If it is refused, that is only reported
    // and creation still succeeds.
    DDColorKey key;
    key.low = key.high = g_dwColorKey;
    if (rec->lpSurface->SetColorKey(DDCKEY_SRCBLT, &key) != DD_OK) ReportLogECF("SetColorKey Err");
  }
  lpSD->nWidth = lpSD->nRealWidth = nWidth;
  lpSD->nHeight = lpSD->nRealHeight = nHeight;
  lpSD->nMemPlace = place;
  DDFillRect(lpSD, 0, 0, nWidth, nHeight, 0);
  return true;
}

int CreateSurfaceFromFile2D(SD* lpSD, const char* file, int bTransmit, int nMemPlace, int bKeepIndex, int nMirrorW,
                            int nMirrorH) {
  // The picture is loaded before CreateSurface2D releases the record, so an unreadable file leaves
  // the existing surface alone.
  BmpImage img;
  if (LoadBmp(file, img) != BmpError::None) {
    ECLogF("%s", file);
    return LOADIMAGE_ERR;
  }
  if (!CreateSurface2D(lpSD, img.width, img.height, bTransmit, nMemPlace)) {
    return CREATESURFACE_ERR;
  }
  if (!CopyName(lpSD->szFileName, file)) return LOADIMAGE_ERR;
  if (!CopyImage(lpSD, img, file, bKeepIndex, nMirrorW, nMirrorH)) return LOADIMAGE_ERR;
  lpSD->nMirrorW = nMirrorW;
  lpSD->nMirrorH = nMirrorH;
  lpSD->nMemPlace = nMemPlace;
  return 0;
}

bool CopyImage(SD* lpSD, const BmpImage& img, const char* szFile, int bKeepIndex, int nMirrorW, int nMirrorH) {
  DDSurfaceDesc desc;
  BYTE* bits = nullptr;
  if (!DDLock(lpSD, &desc, &bits, g_DDConfig.nBpp) || !bits) return false;
  const int depth = desc.pixelFormat.bitCount;
  const int sw = desc.width, sh = desc.height;
  // The lock must reach Unlock below on every path, so a size mismatch is noted here instead of
  // returning at once.
  bool copied = true;
  auto forEachPixel = [&](auto&& put) {
    for (int y = 0; y < img.height; ++y) {
      const int dy = MirrorMap(y, nMirrorH, img.height);
      if (dy < 0) break;
      // Skipped, not ended: rows run backwards inside a mirrored cell, so with cells of 4 and a
      // surface 2 high, row 0 maps to 3 (outside) but row 2 maps to 1 (inside).
      if (dy >= sh) continue;
      for (int x = 0; x < img.width; ++x) {
        const int dx = MirrorMap(x, nMirrorW, img.width);
        if (dx < 0) break;
        if (dx >= sw) continue;
        put(bits + static_cast<size_t>(dy) * desc.pitch, dx, static_cast<size_t>(y) * img.width + x);
      }
    }
  };
  if (depth == 8) {
    // Palette numbers only from palette pictures (1- and 4-bit ones expanded).
    if (sw != img.width || sh != img.height || img.index.empty()) {
      ECLogF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", szFile, sw, sh, img.width, img.height);
      copied = false;
    } else {
      forEachPixel([&](BYTE* row, int dx, size_t i) { row[dx] = img.index[i]; });
    }
  } else if (depth == 16 && img.bitCount >= 24) {
    if (sw != img.width || sh != img.height) {
      ECLogF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", szFile, sw, sh, img.width, img.height);
      copied = false;
    } else {
      const ChannelLayout& L = g_PixelLayout;
      // Compared with the full 8-bit components before reduction, so a colour that merely reduces
      // to the key's 16-bit value is not taken for it.
      const uint32_t key8 =
          DDInfo ? (static_cast<uint32_t>(DDInfo->cbKey8Red) << 16 | DDInfo->cbKey8Green << 8 | DDInfo->cbKey8Blue) : 0;
      forEachPixel([&](BYTE* row, int dx, size_t i) {
        const uint32_t rgb = img.rgb[i];
        uint32_t v;
        if (rgb == key8) {
          v = g_dwColorKey;
        } else {
          // With blue in the lowest bits the step below stays inside blue: a key of 0 moves the
          // pixel to 1, and one with blue at its maximum of 31 moves it to 30, so nothing carries
          // into green.
          v = ReduceChannel(rgb & 0xFF, L.nMaxB) << L.nShiftB | ReduceChannel((rgb >> 8) & 0xFF, L.nMaxG) << L.nShiftG |
              ReduceChannel(rgb >> 16, L.nMaxR) << L.nShiftR;
          // No picture pixel may turn transparent.
          if (v == g_dwColorKey) v = ((v >> L.nShiftB) & L.nMaxB) == static_cast<uint32_t>(L.nMaxB) ? v - 1 : v + 1;
        }
        reinterpret_cast<uint16_t*>(row)[dx] = static_cast<uint16_t>(v);
      });
    }
  } else {
    // The picture's colours converted to the surface format: 16 bits rounded
    // to nearest, 32 bits exact with byte 3 zero.
    const PixelFormat f = lpSD->lpDDRec->lpSurface->Format();
    // Sizes are not compared in this branch; forEachPixel drops what falls outside the surface.
    const int bytes = PixelFormatBytes(f);
    forEachPixel([&](BYTE* row, int dx, size_t i) {
      const uint32_t rgb = img.rgb[i] & 0x00FFFFFFu;
      if (bytes == 4) {
        reinterpret_cast<uint32_t*>(row)[dx] = rgb;
      } else if (bytes == 2) {
        reinterpret_cast<uint16_t*>(row)[dx] = static_cast<uint16_t>(PackArgb(f, rgb));
      }
    });
  }
  // Must come before DDMakeIndexImage, which locks the surface itself.
  lpSD->lpDDRec->lpSurface->Unlock(nullptr);
  if (copied) {
    lpSD->nWidth = img.width;
    lpSD->nHeight = img.height;
  }
  lpSD->nMirrorW = nMirrorW;
  lpSD->nMirrorH = nMirrorH;
  if (szFile != lpSD->szFileName) CopyName(lpSD->szFileName, szFile);
  // At 8 bits the pixels already are palette numbers, so no separate index image is kept.
  if (bKeepIndex && depth != 8) return DDMakeIndexImage(lpSD);
  FreeIndexImage(lpSD->lpDDRec->lpIndexImage);
  return true;
}
