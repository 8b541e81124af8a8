#include "media/draw/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "media/draw/blit.h"
#include "media/draw/context.h"
#include "media/draw/palette.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/pixel.h"
#include "shell/log.h"
#include "shell/window_link.h"

SurfaceDef g_SurfaceDef[SURFACE_TABLE_SIZE];
SD g_SD[SURFACE_TABLE_SIZE];
std::vector<SD*> DDSurfaceList;
DWORD g_dwColorKey = 0;

void SurfaceDef::Set(const char* file, int transmit, int memPlace, int memoryType, int link, int keepIndex,
                     int optional, int mirrorW, int mirrorH, int width, int height) {
  std::snprintf(szFile, sizeof(szFile), "%s", file);
  bTransmit = transmit;
  nMemPlace = memPlace;
  nMemoryType = memoryType;
  bLink = link;
  bKeepIndex = keepIndex;
  bOptional = optional;
  nMirrorW = mirrorW;
  nMirrorH = mirrorH;
  nWidth = width;
  nHeight = height;
}

namespace {

// The rows of the table: transmit, memory place, memory type, link, keep
// index, optional, mirror width, mirror height, width, height.
struct BuildSurfaceDefs {
  BuildSurfaceDefs() {
    SurfaceDef* d = g_SurfaceDef;
    d[0].Set("bmp\\Palette.bmp", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    d[1].Set("bmp\\Debug.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[2].Set("bmp\\Window.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[3].Set("bmp\\Title.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[4].Set("bmp\\TitleWord.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[5].Set("bmp\\Symbol.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[6].Set("bmp\\Accessory.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[7].Set("bmp\\Character.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    d[8].Set("bmp\\Character.bmp", 1, 1, 0, 1, 0, 0, 48, 0, 0, 0);
    d[9].Set("bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[10].Set("bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    d[11].Set("bmp\\WorldBack.bmp", 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    d[12].Set("bmp\\MapChip.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[13].Set("bmp\\MapChara.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[14].Set("bmp\\MapChara.bmp", 1, 1, 0, 0, 1, 0, 0, 0, 0, 0);
    d[15].Set("bmp\\Event.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[16].Set("bmp\\Time.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[17].Set("bmp\\Effect.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    d[18].Set("E", 1, 1, 1, 0, 0, 0, 0, 0, 128, 96);
    d[19].Set("bmp\\Number.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    d[20].Set("bmp\\Word.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[21].Set("bmp\\back\\Back_Grass.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[22].Set("E", 0, 0, 0, 0, 0, 0, 0, 0, 640, 480);
  }
} g_buildSurfaceDefs;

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
void ReleaseDT(DT* dt) {
  ReleaseRef(dt->lpTexture);
  ReleaseRef(dt->lpReserved);
  ReleaseRef(dt->lpVB);
  ReleaseRef(dt->lpSystemSurface);
  ReleaseRef(dt->lpSurface);
}

void ReleaseDDRec(DDRec* rec) { ReleaseRef(rec->lpSurface); }

void FreeIndexImage(BYTE*& image) {
  delete[] image;
  image = nullptr;
}

DWORD OpaqueArgb(const RGBTRIPLE& c) {
  return 0xFF000000u | static_cast<DWORD>(c.rgbtRed) << 16 | static_cast<DWORD>(c.rgbtGreen) << 8 | c.rgbtBlue;
}

void TextureFailure() {
  if (lpDTCon && !lpDTCon->strFailText.empty()) ErrorBox(lpDTCon->strFailText.c_str());
  PostCloseToMainWindow();
}

// Destination column of picture column x with mirrored cells of width m
// (-1 from the first column of a partial last cell on: nothing more of the row).
int MirrorMap(int x, int m, int size) {
  if (m <= 0) return x;
  int mapped = m * (x / m + 1) - (x % m) - 1;
  return mapped < size ? mapped : -1;
}

// 2-D: the picture's pixels into the locked surface, by the rules of the
// surface's depth. `rows`/`cols` map picture rows and columns to the surface
// (mirrored cells); -1 ends a row or the picture.
bool CopyImage(SD* lpSD, const BmpImage& img, const char* szFile, int bKeepIndex, int nMirrorW, int nMirrorH) {
  DDSurfaceDesc desc;
  BYTE* bits = nullptr;
  if (!DDLock(lpSD, &desc, &bits, g_DDConfig.nBpp) || !bits) return false;
  const int depth = desc.pixelFormat.bitCount;
  const int sw = desc.width, sh = desc.height;
  bool copied = true;
  auto forEachPixel = [&](auto&& put) {
    for (int y = 0; y < img.height; ++y) {
      const int dy = MirrorMap(y, nMirrorH, img.height);
      if (dy < 0) break;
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
      const uint32_t key8 = DDInfo ? (static_cast<uint32_t>(DDInfo->cbKey8Red) << 16 | DDInfo->cbKey8Green << 8 |
                                      DDInfo->cbKey8Blue)
                                   : 0;
      forEachPixel([&](BYTE* row, int dx, size_t i) {
        const uint32_t rgb = img.rgb[i];
        uint32_t v;
        if (rgb == key8) {
          v = g_dwColorKey;
        } else {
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
  lpSD->lpDDRec->lpSurface->Unlock(nullptr);
  if (copied) {
    lpSD->nWidth = img.width;
    lpSD->nHeight = img.height;
  }
  lpSD->nMirrorW = nMirrorW;
  lpSD->nMirrorH = nMirrorH;
  if (szFile != lpSD->szFileName) CopyName(lpSD->szFileName, szFile);
  if (bKeepIndex && depth != 8) return DDMakeIndexImage(lpSD);
  FreeIndexImage(lpSD->lpDDRec->lpIndexImage);
  return true;
}

}  // namespace

void DDAllocSurfaceData(SD* lpSD) {
  if (!lpSD) return;
  if (lpDTCon) {
    if (!lpSD->lpDT) lpSD->lpDT = new DT();
  } else if (DDInfo) {
    if (!lpSD->lpDDRec) lpSD->lpDDRec = new DDRec();
  }
}

bool DDCreateSurface(SD* lpSD, int nWidth, int nHeight, int bTransmit, int nMemPlace, DTMEMORYTYPE nType, int bLink,
                     int bRestore) {
  if (!lpSD) return false;
  DDAllocSurfaceData(lpSD);
  if (lpDTCon && lpDevice) {
    DT* dt = lpSD->lpDT;
    if (!bRestore) {
      CopyName(lpSD->szSurfaceType, "OffScreen");
      CopyName(lpSD->szFileName, "E");
      dt->nMemoryType = nType;
      ReleaseDT(dt);
      dt->bTransmit = bTransmit == 1;
      if (!bLink) {
        dt->nSerial = lpDTCon->nTextureSerial++;
        if (lpDevice->CreateVertexBuffer(kQuadVertexBytes, &dt->lpVB) != D3D_OK) {
          ReportLogECF("CreateVertexBuffer Err");
          return false;
        }
      }
    }
    if (bLink) {
      lpSD->nWidth = lpSD->nRealWidth = nWidth;
      lpSD->nHeight = lpSD->nRealHeight = nHeight;
      lpSD->nMemPlace = nMemPlace;
      return true;
    }
    int w = nWidth, h = nHeight;
    DDAdjustTextureSize(&w, &h);
    if (!DDCheckTextureSize(w, h)) ReportLogECF("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    HRESULT hr;
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
      dt->bRenderTarget = 1;
      ReleaseRef(dt->lpSurface);
      ReleaseRef(dt->lpTexture);
      hr = lpDevice->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, lpDTCon->fmtTexture, D3DPool::Default,
                                   &dt->lpTexture);
      if (hr == D3DERR_OUTOFVIDEOMEMORY) {
        ReportLogECF("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
        dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
      } else if (hr != D3D_OK) {
        return false;
      }
    }
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !(bRestore && dt->lpTexture)) {
      dt->bRenderTarget = 0;
      ReleaseRef(dt->lpSurface);
      ReleaseRef(dt->lpTexture);
      hr = lpDevice->CreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, lpDTCon->fmtTexture, D3DPool::SystemMem, &dt->lpTexture);
      if (hr != D3D_OK) {
        ReportLogECF("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(hr));
        TextureFailure();
        return false;
      }
    }
    ReleaseRef(dt->lpSurface);
    hr = dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
    if (hr != D3D_OK) {
      ReportLogECF("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(hr));
      return false;
    }
    dt->lpSurface->GetDesc(&dt->Desc);
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !bRestore) {
      ReleaseRef(dt->lpSystemSurface);
      hr = lpDevice->CreateOffscreenPlainSurface(dt->Desc.Width, dt->Desc.Height, dt->Desc.Format, D3DPool::SystemMem,
                                                 &dt->lpSystemSurface);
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
  if (!DDInfo || !g_lpDD) return false;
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

int DDCreateSurfaceFromFile(SD* lpSD, const char* szFile, int bTransmit, int nBpp, int nMemPlace, DTMEMORYTYPE nType,
                            int bLink, int bKeepIndex, int nMirrorW, int nMirrorH, int bRestore) {
  if (!lpSD) return CREATESURFACE_ERR;
  const char* file = szFile ? szFile : "";
  DDAllocSurfaceData(lpSD);
  if (lpDTCon && lpDevice) {
    DT* dt = lpSD->lpDT;
    if (!bRestore) {
      CopyName(lpSD->szSurfaceType, "OffScreenFromFile");
      if (!CopyName(lpSD->szFileName, file)) {
        ReportLogECF("LoadImage Err %s", file);
        return LOADIMAGE_ERR;
      }
      dt->nMemoryType = nType;
      ReleaseDT(dt);
      dt->bTransmit = bTransmit == 1;
      if (!bLink) {
        dt->nSerial = lpDTCon->nTextureSerial++;
        HRESULT hr = lpDevice->CreateVertexBuffer(kQuadVertexBytes, &dt->lpVB);
        if (hr != D3D_OK) {
          ReportLogECF("CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
          return CREATESURFACE_ERR;
        }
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
      DDAdjustTextureSize(&w, &h);
      if (!DDCheckTextureSize(w, h)) ReportLogECF("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", file);
      const DWORD key = OpaqueArgb(g_DDConfig.nBpp == 16 ? lpDTCon->rgbFileKey16 : lpDTCon->rgbTransmit);
      if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
        ECLogF("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
        dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
      }
      HRESULT hr;
      if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        dt->bRenderTarget = 0;
        ReleaseRef(dt->lpSurface);
        ReleaseRef(dt->lpTexture);
        hr = lpDevice->CreateTextureFromImage(img, w, h, 0, lpDTCon->fmtTexture, D3DPool::Managed, key, &dt->lpTexture);
        if (hr == D3DERR_OUTOFVIDEOMEMORY) {
          ReportLogECF("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", file);
          dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
        } else if (hr != D3D_OK) {
          ReportLogECF("テクスチャの作成に失敗。(%s)", file);
          return hr;
        }
      }
      if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !(bRestore && dt->lpTexture)) {
        dt->bRenderTarget = 0;
        ReleaseRef(dt->lpSurface);
        ReleaseRef(dt->lpTexture);
        hr = lpDevice->CreateTextureFromImage(img, w, h, D3DUSAGE_DYNAMIC, lpDTCon->fmtTexture, D3DPool::SystemMem, key,
                                              &dt->lpTexture);
        if (hr != D3D_OK) {
          ReportLogECF("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(hr), file);
          TextureFailure();
          return hr;
        }
      }
      ReleaseRef(dt->lpSurface);
      dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
      dt->lpSurface->GetDesc(&dt->Desc);
      lpSD->nWidth = img.width;
      lpSD->nHeight = img.height;
      lpSD->nRealWidth = dt->Desc.Width;
      lpSD->nRealHeight = dt->Desc.Height;
      if (nMirrorW || nMirrorH) {
        SD temp;
        DDCreateSurfaceFromFile(&temp, file, bTransmit, nBpp, nMemPlace, nType, 0, 0, 0, 0, 0);
        bool ok = CreateMirror(lpSD, &temp, nMirrorW, nMirrorH);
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
  if (!DDInfo) return CREATESURFACE_ERR;
  BmpImage img;
  if (LoadBmp(file, img) != BmpError::None) {
    ECLogF("%s", file);
    return LOADIMAGE_ERR;
  }
  if (!DDCreateSurface(lpSD, img.width, img.height, bTransmit, nMemPlace, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
    return CREATESURFACE_ERR;
  }
  if (!CopyName(lpSD->szFileName, file)) return LOADIMAGE_ERR;
  if (!CopyImage(lpSD, img, file, bKeepIndex, nMirrorW, nMirrorH)) return LOADIMAGE_ERR;
  lpSD->nMirrorW = nMirrorW;
  lpSD->nMirrorH = nMirrorH;
  lpSD->nMemPlace = nMemPlace;
  return 0;
}

bool DDSurfaceErrName(int code) {
  switch (code) {
    case CREATESURFACE_ERR: ECLogF("CREATESURFACE_ERR"); return false;
    case LOADIMAGE_ERR: ECLogF("LOADIMAGE_ERR"); return false;
    case SETCOLORKEY_ERR: ECLogF("SETCOLORKEY_ERR"); return false;
    default: return true;
  }
}

bool DDCreateSurfaceTable(SD* table, const int* indices, int count) {
  if (!table || !indices) return false;
  for (int k = 0; k < count; ++k) {
    const int i = indices[k];
    if (!g_DDConfig.lpDefTable || i < 0 || i >= g_DDConfig.nDefCount) return false;
    DDReleaseSurface(&table[i]);
    const SurfaceDef& def = g_DDConfig.lpDefTable[i];
    if (std::strcmp(def.szFile, "E") == 0) {
      if (!DDCreateSurface(&table[i], def.nWidth, def.nHeight, def.bTransmit, def.nMemPlace,
                           static_cast<DTMEMORYTYPE>(def.nMemoryType), def.bLink, 0)) {
        if (def.bOptional) continue;
        NoMemoryBox();
        return false;
      }
      continue;
    }
    int r = DDCreateSurfaceFromFile(&table[i], def.szFile, def.bTransmit, g_DDConfig.nBpp, def.nMemPlace,
                                    static_cast<DTMEMORYTYPE>(def.nMemoryType), def.bLink, def.bKeepIndex,
                                    def.nMirrorW, def.nMirrorH, 0);
    DDSurfaceErrName(r);
    if (r != 0) {
      if (def.bOptional) continue;
      ErrorBoxF("%s の読み込みに失敗！", def.szFile);
      return false;
    }
  }
  return true;
}

void DDReleaseSD(SD* lpSD) {
  if (!lpSD) return;
  if (DT* dt = lpSD->lpDT) {
    if (!lpSD->lpLink) {
      ReleaseDT(dt);
      const int serial = dt->nSerial;
      DDSurfaceList.erase(std::remove_if(DDSurfaceList.begin(), DDSurfaceList.end(),
                                         [&](SD* s) { return s == lpSD || (s->lpDT && s->lpDT->nSerial == serial); }),
                          DDSurfaceList.end());
      FreeIndexImage(dt->lpIndexImage);
    }
    delete dt;
    lpSD->lpDT = nullptr;
  }
  if (DDRec* rec = lpSD->lpDDRec) {
    ReleaseDDRec(rec);
    FreeIndexImage(rec->lpIndexImage);
    delete rec;
    lpSD->lpDDRec = nullptr;
  }
}

void DDReleaseSurface(SD* lpSD) { DDReleaseSD(lpSD); }

bool DDLoadPaletteFromFile(PALETTEENTRY pal[256], const char* szFile, int) {
  BmpImage img;
  if (!pal || LoadBmp(szFile, img) != BmpError::None) return false;
  const int depth = g_DDConfig.nBpp;
  if (lpDTCon && img.bitCount <= 8) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = img.colorTable[i];
      pal[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 255};
    }
  } else if (!lpDTCon && depth == 8 && img.bitCount <= 8) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = img.colorTable[i];
      const BYTE flags = (i < 10 || i > 245) ? PC_EXPLICIT : PC_RESERVED;
      pal[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), flags};
    }
    if (DDInfo && g_lpDDPalette) g_lpDDPalette->SetEntries(0, 0, 256, pal);
    return true;
  }
  if (depth == 16 || depth == 24 || depth == 32) {
    SD temp;
    bool read = DDCreateSurfaceFromFile(&temp, szFile, 0, depth, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) == 0 &&
                DDSetPalette_UnPal(pal, &temp);
    DDReleaseSD(&temp);
    // Without the block the whole game would draw in black.
    return read;
  }
  return true;
}

bool DDSetTransmit(const char* szFile) {
  SD temp;
  if (DDCreateSurfaceFromFile(&temp, szFile, 0, g_DDConfig.nBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != 0) {
    ECLogF("%s 作成失敗！", szFile ? szFile : "");
    DDReleaseSD(&temp);
    return false;
  }
  bool ok = true;
  {
    SDLockGuard lock;
    if (!lock.Lock(&temp)) {
      ECLogF("Lock 失敗！");
      ok = false;
    } else {
      const uint32_t pixel = lock.m_nBytesPerPixel == 4   ? *reinterpret_cast<uint32_t*>(lock.m_pBits)
                             : lock.m_nBytesPerPixel == 2 ? *reinterpret_cast<uint16_t*>(lock.m_pBits)
                                                          : *lock.m_pBits;
      BmpImage img;
      const bool haveImage = LoadBmp(szFile, img) == BmpError::None;
      if (lpDTCon && lock.m_nBpp == 32) {
        DDSetTransmit(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
      } else if (lpDTCon && lock.m_nBpp == 16) {
        g_dwColorKey = pixel;
        if (!haveImage) {
          ok = false;
        } else {
          if (img.bitCount <= 8) {
            const uint32_t c = img.colorTable[0];
            lpDTCon->rgbFileKey16.rgbtBlue = static_cast<BYTE>(c);
            lpDTCon->rgbFileKey16.rgbtGreen = static_cast<BYTE>(c >> 8);
            lpDTCon->rgbFileKey16.rgbtRed = static_cast<BYTE>(c >> 16);
          }
          // The key colour widened to 8 bits, so that the opaque clear colour
          // is the transparent colour itself.
          const ChannelLayout& L = g_PixelLayout;
          DDSetTransmit(static_cast<BYTE>(ExpandChannel((pixel >> L.nShiftR) & L.nMaxR, L.nMaxR)),
                        static_cast<BYTE>(ExpandChannel((pixel >> L.nShiftG) & L.nMaxG, L.nMaxG)),
                        static_cast<BYTE>(ExpandChannel((pixel >> L.nShiftB) & L.nMaxB, L.nMaxB)));
          ECLogF("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
        }
      } else if (DDInfo) {
        g_dwColorKey = pixel;
        if (lock.m_nBpp == 32) {
          DDInfo->cbKeyBlue = static_cast<BYTE>(pixel);
          DDInfo->cbKeyGreen = static_cast<BYTE>(pixel >> 8);
          DDInfo->cbKeyRed = static_cast<BYTE>(pixel >> 16);
        }
        // The 8-bit colour that the 16-bit copy of 24- and 32-bit pictures
        // compares with: the picture's own top-left colour.
        if (haveImage && !img.rgb.empty()) {
          DDInfo->cbKey8Blue = static_cast<BYTE>(img.rgb[0]);
          DDInfo->cbKey8Green = static_cast<BYTE>(img.rgb[0] >> 8);
          DDInfo->cbKey8Red = static_cast<BYTE>(img.rgb[0] >> 16);
        }
      }
    }
  }
  DDReleaseSD(&temp);
  return ok;
}

void DDSetTransmit(BYTE cbRed, BYTE cbGreen, BYTE cbBlue) {
  if (!lpDTCon) return;
  lpDTCon->rgbTransmit.rgbtRed = cbRed;
  lpDTCon->rgbTransmit.rgbtGreen = cbGreen;
  lpDTCon->rgbTransmit.rgbtBlue = cbBlue;
  ECLogF("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
         cbRed, cbGreen, cbBlue);
  lpDTCon->dwTransmit_32 = 0;
  lpDTCon->dwKeyColor = OpaqueArgb(lpDTCon->rgbTransmit);
  if (g_DDConfig.nBpp == 16) {
    const ChannelLayout& L = g_PixelLayout;
    lpDTCon->wTransmit_16 = 0;
    lpDTCon->wKeyColor_16 = static_cast<WORD>(ReduceChannel(cbRed, L.nMaxR) << L.nShiftR |
                                              ReduceChannel(cbGreen, L.nMaxG) << L.nShiftG |
                                              ReduceChannel(cbBlue, L.nMaxB) << L.nShiftB | 1u << L.nShiftA);
  } else {
    lpDTCon->wTransmit_16 = lpDTCon->wKeyColor_16 = 0;
    g_dwColorKey = 0;
  }
}

bool CopyBitmap(SD* lpSD, const char* szFile, int, int bKeepIndex, int nMirrorW, int nMirrorH) {
  if (lpDTCon || !szFile || !*szFile) return true;
  if (!lpSD || !lpSD->lpDDRec || !lpSD->lpDDRec->lpSurface) return false;
  BmpImage img;
  if (LoadBmp(szFile, img) != BmpError::None) return false;
  return CopyImage(lpSD, img, szFile, bKeepIndex, nMirrorW, nMirrorH);
}

bool DDRecopySurface(SD* lpSD, int nBpp) {
  if (lpDTCon || !lpSD) return true;
  const bool keep = lpSD->lpDDRec && lpSD->lpDDRec->lpIndexImage;
  char file[260];
  std::memcpy(file, lpSD->szFileName, sizeof(file));
  return CopyBitmap(lpSD, file, nBpp, keep, lpSD->nMirrorW, lpSD->nMirrorH);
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

bool DDMakeIndexImage(SD* lpSD) {
  if (!lpSD) return false;
  SDLockGuard lock;
  if (!lock.Lock(lpSD)) {
    NoMemoryBox();
    return false;
  }
  SD* sd = lock.m_lpSD;
  BYTE*& image = sd->lpDT ? sd->lpDT->lpIndexImage : sd->lpDDRec->lpIndexImage;
  FreeIndexImage(image);
  const int pitch = lock.m_nPitch;
  const int w = std::min(sd->nWidth, pitch), h = sd->nHeight;
  image = new BYTE[static_cast<size_t>(h) * pitch]();
  // First palette entry of each colour, by the comparison this mode uses.
  std::unordered_map<uint32_t, int> first;
  const bool d3d = lpDTCon != nullptr;
  const ChannelLayout& L = g_PixelLayout;
  for (int i = 255; i >= 0; --i) {
    const PALETTEENTRY& e = g_Palette[i];
    uint32_t key;
    if (lock.m_nBpp == 16 && !d3d) {
      key = DDPalToRGB16(&e);
    } else {
      key = static_cast<uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue;
    }
    first[key] = i;
  }
  const bool keyed = d3d && sd->lpDT->bTransmit;
  for (int y = 0; y < h; ++y) {
    const BYTE* row = lock.m_pBits + static_cast<size_t>(y) * pitch * lock.m_nBytesPerPixel;
    for (int x = 0; x < w; ++x) {
      uint32_t key;
      if (lock.m_nBpp == 16) {
        const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
        if (d3d) {
          if (keyed && p == 0) continue;  // number 0
          key = ExpandChannel((p >> L.nShiftR) & L.nMaxR, L.nMaxR) << 16 |
                ExpandChannel((p >> L.nShiftG) & L.nMaxG, L.nMaxG) << 8 |
                ExpandChannel((p >> L.nShiftB) & L.nMaxB, L.nMaxB);
        } else {
          key = p;
        }
      } else if (lock.m_nBpp == 32) {
        key = reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
      } else {
        continue;
      }
      auto it = first.find(key);
      if (it != first.end()) image[static_cast<size_t>(y) * pitch + x] = static_cast<BYTE>(it->second);
    }
  }
  return true;
}

void SetSurfaceLinks() { g_SD[8].lpLink = &g_SD[7]; }
