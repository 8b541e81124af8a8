/*
 * Creates, fills and releases the game's surfaces, sets the transparent colour, loads the palette
 * and builds index images. Creation goes to the 3-D or the 2-D functions depending on whether
 * lpDTCon is set, and the matching record (DT or DDRec) hangs on the SD. A static table describes
 * the standard surfaces, and DDCreateSurfaceTable loads chosen rows of it. DDMakeIndexImage
 * matches pixels against g_Palette, so the palette must be loaded before it runs.
 */
#include "media/draw/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "media/draw/context.h"
#include "media/draw/palette.h"
#include "media/draw/surface_backends.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/pixel.h"
#include "shell/log.h"
#include "shell/window_link.h"

// Must be defined above g_buildSurfaceDefs: statics of one source file are constructed in order of
// definition, and that object's constructor fills this array.
SurfaceDef g_SurfaceDef[SURFACE_TABLE_SIZE];
SD g_SD[SURFACE_TABLE_SIZE];
// The surfaces that DDRestoreSurface rebuilds after a device reset. The pointers are not owned;
// DDReleaseSD takes a surface out when it releases its resources.
std::vector<SD*> DDSurfaceList;
// The transparent colour as a raw pixel value, used in 2-D and in 3-D at 16 bits; DDSetTransmit(r,
// g, b) sets it to 0 at other 3-D depths.
DWORD g_dwColorKey = 0;

void SurfaceDef::Set(const char* file, int transmit, int memPlace, int memoryType, int link, int keepIndex,
                     int optional, int mirrorW, int mirrorH, int width, int height) {
  // A name too long for szFile is cut but still ends in a NUL.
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
  // Runs during static initialisation, before main. The row number is also the index into g_SD, so
  // rows cannot be reordered freely.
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
    // Uses the same picture as row 7, with the link flag set and a mirror width of 48.
    // SetSurfaceLinks ties the two surfaces together.
    d[8].Set("bmp\\Character.bmp", 1, 1, 0, 1, 0, 0, 48, 0, 0, 0);
    d[9].Set("bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[10].Set("bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    d[11].Set("bmp\\WorldBack.bmp", 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    d[12].Set("bmp\\MapChip.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[13].Set("bmp\\MapChara.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A second copy of the row 13 picture that keeps its index image, which recolouring by palette
    // number needs.
    d[14].Set("bmp\\MapChara.bmp", 1, 1, 0, 0, 1, 0, 0, 0, 0, 0);
    d[15].Set("bmp\\Event.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[16].Set("bmp\\Time.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[17].Set("bmp\\Effect.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    // "E" rows have no file, so their width and height count; rows with a file leave both at 0.
    d[18].Set("E", 1, 1, 1, 0, 0, 0, 0, 0, 128, 96);
    d[19].Set("bmp\\Number.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    d[20].Set("bmp\\Word.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[21].Set("bmp\\back\\Back_Grass.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    d[22].Set("E", 0, 0, 0, 0, 0, 0, 0, 0, 640, 480);
  }
} g_buildSurfaceDefs;

}  // namespace

// Gives up the references only. The DT itself and its index image are left for the caller, as in
// DDReleaseSD.
void ReleaseDT(DT* dt) {
  ReleaseRef(dt->lpTexture);
  ReleaseRef(dt->lpReserved);
  ReleaseRef(dt->lpVB);
  ReleaseRef(dt->lpSystemSurface);
  ReleaseRef(dt->lpSurface);
}

void ReleaseDDRec(DDRec* rec) { ReleaseRef(rec->lpSurface); }

// Takes the pointer by reference and nulls it, so calling it again on the same field does no harm.
void FreeIndexImage(BYTE*& image) {
  delete[] image;
  image = nullptr;
}

// Red 255, green 0, blue 255 gives 0xFFFF00FF.
DWORD OpaqueArgb(const RGBTRIPLE& c) {
  return 0xFF000000u | static_cast<DWORD>(c.rgbtRed) << 16 | static_cast<DWORD>(c.rgbtGreen) << 8 | c.rgbtBlue;
}

// The message appears only if the 3-D context carries a text; the request to close goes out either
// way.
void TextureFailure() {
  if (lpDTCon && !lpDTCon->strFailText.empty()) ErrorBox(lpDTCon->strFailText.c_str());
  PostCloseToMainWindow();
}

// An existing record is kept, not replaced, so settings stored in it survive when a surface is
// created again during the recovery.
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
  if (lpDTCon && lpDevice) return CreateSurface3D(lpSD, nWidth, nHeight, bTransmit, nMemPlace, nType, bLink, bRestore);
  if (!DDInfo || !g_lpDD) return false;
  // The memory type, the link and the restore flag have no effect in 2-D.
  return CreateSurface2D(lpSD, nWidth, nHeight, bTransmit, nMemPlace);
}

// Returns 0 on success and an error code otherwise, unlike DDCreateSurface, which returns true on
// success. A null name is treated as an empty one.
int DDCreateSurfaceFromFile(SD* lpSD, const char* szFile, int bTransmit, int nBpp, int nMemPlace, DTMEMORYTYPE nType,
                            int bLink, int bKeepIndex, int nMirrorW, int nMirrorH, int bRestore) {
  if (!lpSD) return CREATESURFACE_ERR;
  const char* file = szFile ? szFile : "";
  DDAllocSurfaceData(lpSD);
  if (lpDTCon && lpDevice) {
    return CreateSurfaceFromFile3D(lpSD, file, bTransmit, nBpp, nMemPlace, nType, bLink, bKeepIndex, nMirrorW, nMirrorH,
                                   bRestore);
  }
  if (!DDInfo) return CREATESURFACE_ERR;
  return CreateSurfaceFromFile2D(lpSD, file, bTransmit, nMemPlace, bKeepIndex, nMirrorW, nMirrorH);
}

// Logs the three known codes and returns false for them; any other value, 0 included, gives true.
bool DDSurfaceErrName(int code) {
  switch (code) {
    case CREATESURFACE_ERR: ECLogF("CREATESURFACE_ERR"); return false;
    case LOADIMAGE_ERR: ECLogF("LOADIMAGE_ERR"); return false;
    case SETCOLORKEY_ERR: ECLogF("SETCOLORKEY_ERR"); return false;
    default: return true;
  }
}

// Loads the rows in the order given and stops at the first failure of a row that is not optional,
// leaving the earlier rows loaded. `table` is indexed by row number, not by position in `indices`.
bool DDCreateSurfaceTable(SD* table, const int* indices, int count) {
  if (!table || !indices) return false;
  for (int k = 0; k < count; ++k) {
    const int i = indices[k];
    if (!g_DDConfig.lpDefTable || i < 0 || i >= g_DDConfig.nDefCount) return false;
    // Released first, so a row can be loaded again without leaking its old surface.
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
                                    static_cast<DTMEMORYTYPE>(def.nMemoryType), def.bLink, def.bKeepIndex, def.nMirrorW,
                                    def.nMirrorH, 0);
    // Called for its log line only; the decision is made on r.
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
    // A linked surface does not own its resources: only its DT is deleted, and the textures and
    // index image stay with their owner.
    if (!lpSD->lpLink) {
      ReleaseDT(dt);
      const int serial = dt->nSerial;
      // Entries with the same serial number leave the list too, so the recovery does not rebuild
      // them after their resources are gone.
      DDSurfaceList.erase(std::remove_if(DDSurfaceList.begin(), DDSurfaceList.end(),
                                         [&](SD* s) { return s == lpSD || (s->lpDT && s->lpDT->nSerial == serial); }),
                          DDSurfaceList.end());
      FreeIndexImage(dt->lpIndexImage);
    }
    delete dt;
    lpSD->lpDT = nullptr;
  }
  // Both records are looked at whichever back end is active, so nothing depends on the mode at
  // release time.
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
  // In 3-D the colour table is only the first layer: the code goes on to the block read below,
  // whose opaque pixels overwrite entries.
  if (lpDTCon && img.bitCount <= 8) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = img.colorTable[i];
      pal[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 255};
    }
  } else if (!lpDTCon && depth == 8 && img.bitCount <= 8) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = img.colorTable[i];
      // The first and last ten entries (0..9 and 246..255) are the ones Windows reserves for its
      // system colours; the rest are flagged for palette animation.
      const BYTE flags = (i < 10 || i > 245) ? PC_EXPLICIT : PC_RESERVED;
      pal[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), flags};
    }
    if (DDInfo && g_lpDDPalette) g_lpDDPalette->SetEntries(0, 0, 256, pal);
    return true;
  }
  if (depth == 16 || depth == 24 || depth == 32) {
    SD temp;
    // Loaded into system memory without transparency, because the pixels are only read and then
    // thrown away.
    bool read = DDCreateSurfaceFromFile(&temp, szFile, 0, depth, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) == 0 &&
                DDSetPalette_UnPal(pal, &temp);
    DDReleaseSD(&temp);
    // Without the block the whole game would draw in black.
    return read;
  }
  return true;
}

// Takes the picture's top-left pixel as the transparent colour. The picture is loaded without
// keying, so that pixel still has its plain colour.
bool DDSetTransmit(const char* szFile) {
  SD temp;
  if (DDCreateSurfaceFromFile(&temp, szFile, 0, g_DDConfig.nBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != 0) {
    ECLogF("%s 作成失敗！", szFile ? szFile : "");
    DDReleaseSD(&temp);
    return false;
  }
  bool ok = true;
  {
    // The inner block ends the guard's life before DDReleaseSD frees the surface it has locked.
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
        // Survives the DDSetTransmit call below, which clears g_dwColorKey only when the depth is
        // not 16.
        g_dwColorKey = pixel;
        if (!haveImage) {
          ok = false;
        } else {
          if (img.bitCount <= 8) {
            // The key for palettised files is entry 0 of the colour table, not the colour of the
            // top-left pixel.
            const uint32_t c = img.colorTable[0];
            lpDTCon->rgbFileKey16.rgbtBlue = static_cast<BYTE>(c);
            lpDTCon->rgbFileKey16.rgbtGreen = static_cast<BYTE>(c >> 8);
            lpDTCon->rgbFileKey16.rgbtRed = static_cast<BYTE>(c >> 16);
          }
          // The key colour widened to 8 bits, so that the opaque clear colour
          // is the transparent colour itself.
          const ChannelLayout& L = g_PixelLayout;
          // DDSetTransmit reduces these values again, and a level survives the round trip: 10 of
          // 31 widens to 82, and 82 * 31 / 255 = 9.97 rounds back to 10.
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
  ECLogF(
      "SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = "
      "%d",
      cbRed, cbGreen, cbBlue);
  // Two values per depth: the one a transparent pixel is stored as (0, so alpha is 0 too) and the
  // opaque key colour.
  lpDTCon->dwTransmit_32 = 0;
  lpDTCon->dwKeyColor = OpaqueArgb(lpDTCon->rgbTransmit);
  if (g_DDConfig.nBpp == 16) {
    const ChannelLayout& L = g_PixelLayout;
    lpDTCon->wTransmit_16 = 0;
    // The alpha bit is set because the key is an opaque colour. With one alpha bit above three
    // 5-bit channels in the order red, green, blue, (255, 0, 255) gives 0xFC1F.
    lpDTCon->wKeyColor_16 =
        static_cast<WORD>(ReduceChannel(cbRed, L.nMaxR) << L.nShiftR | ReduceChannel(cbGreen, L.nMaxG) << L.nShiftG |
                          ReduceChannel(cbBlue, L.nMaxB) << L.nShiftB | 1u << L.nShiftA);
  } else {
    lpDTCon->wTransmit_16 = lpDTCon->wKeyColor_16 = 0;
    g_dwColorKey = 0;
  }
}

// Refills an existing 2-D surface from a file. In 3-D, or without a file name, there is nothing to
// do and that counts as success.
bool CopyBitmap(SD* lpSD, const char* szFile, int, int bKeepIndex, int nMirrorW, int nMirrorH) {
  if (lpDTCon || !szFile || !*szFile) return true;
  if (!lpSD || !lpSD->lpDDRec || !lpSD->lpDDRec->lpSurface) return false;
  BmpImage img;
  if (LoadBmp(szFile, img) != BmpError::None) return false;
  return CopyImage(lpSD, img, szFile, bKeepIndex, nMirrorW, nMirrorH);
}

bool DDRecopySurface(SD* lpSD, int nBpp) {
  if (lpDTCon || !lpSD) return true;
  // An index image is made again only if the surface had one.
  const bool keep = lpSD->lpDDRec && lpSD->lpDDRec->lpIndexImage;
  // A local copy, so the name handed down does not point into the surface that is being rewritten.
  // szFileName must hold at least 260 bytes.
  char file[260];
  std::memcpy(file, lpSD->szFileName, sizeof(file));
  return CopyBitmap(lpSD, file, nBpp, keep, lpSD->nMirrorW, lpSD->nMirrorH);
}

bool DDMakeIndexImage(SD* lpSD) {
  if (!lpSD) return false;
  SDLockGuard lock;
  if (!lock.Lock(lpSD)) {
    NoMemoryBox();
    return false;
  }
  // The lock names the surface it really locked; the size and the record come from that one, not
  // from lpSD.
  SD* sd = lock.m_lpSD;
  BYTE*& image = sd->lpDT ? sd->lpDT->lpIndexImage : sd->lpDDRec->lpIndexImage;
  FreeIndexImage(image);
  const int pitch = lock.m_nPitch;
  const int w = std::min(sd->nWidth, pitch), h = sd->nHeight;
  // Rows are `pitch` entries apart, like the surface's own pixels, so readers must step by the
  // same pitch. The trailing () zeroes it, which makes 0 the number of any pixel without a match.
  image = new BYTE[static_cast<size_t>(h) * pitch]();
  // First palette entry of each colour, by the comparison this mode uses.
  std::unordered_map<uint32_t, int> first;
  const bool d3d = lpDTCon != nullptr;
  const ChannelLayout& L = g_PixelLayout;
  // Runs downwards so that the lowest number wins: if entries 5 and 20 share a colour, 5
  // overwrites 20.
  for (int i = 255; i >= 0; --i) {
    const PALETTEENTRY& e = g_Palette[i];
    uint32_t key;
    // In 2-D at 16 bits the entries hold display levels, so the key is the packed pixel; elsewhere
    // it is 0xRRGGBB.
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
          // The same expansion that DDSetPalette_UnPal applies to 3-D 16-bit pixels, so colours
          // read from the block match exactly.
          key = ExpandChannel((p >> L.nShiftR) & L.nMaxR, L.nMaxR) << 16 |
                ExpandChannel((p >> L.nShiftG) & L.nMaxG, L.nMaxG) << 8 |
                ExpandChannel((p >> L.nShiftB) & L.nMaxB, L.nMaxB);
        } else {
          key = p;
        }
      } else if (lock.m_nBpp == 32) {
        // Alpha is masked off, since the palette keys carry none.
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

// DDReleaseSD tells owner from borrower by lpLink: with it set, releasing surface 8 leaves the
// resources of surface 7 alone.
void SetSurfaceLinks() { g_SD[8].lpLink = &g_SD[7]; }
