// Recolouring, the index shift of the map characters, the banner effects and
// the window box.
#include <algorithm>
#include <cmath>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/gfx/pixel.h"
#include "shell/log.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives 0x00RRGGBB with the top byte clear, so callers mask off or keep a pixel's alpha
// themselves. Red 255, green 128, blue 0 becomes 0xFF8000.
uint32_t Rgb(const PALETTEENTRY& e) { return static_cast<uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue; }

// A 3-D 16-bit pixel of an 8-bit colour, with the alpha bit set.
uint16_t Pack3D16(const PALETTEENTRY& e) {
  // The set alpha bit marks the pixel as opaque for the tests below. In A1R5G5B5 a red of 31 with
  // no green or blue gives 31 << 10 plus 1 << 15, which is 0xFC00.
  const ChannelLayout& L = g_PixelLayout;
  return static_cast<uint16_t>(ReduceChannel(e.peRed, L.nMaxR) << L.nShiftR |
                               ReduceChannel(e.peGreen, L.nMaxG) << L.nShiftG |
                               ReduceChannel(e.peBlue, L.nMaxB) << L.nShiftB | 1u << L.nShiftA);
}

}  // namespace

// Replaces each pixel in the clipped rectangle that matches an entry of from with the entry of the
// same number in to; both need count entries. The first match ends the search, so with A to B and
// B to C in one call an A pixel becomes B, not C. Depths other than 16 and 32 return true
// untouched.
bool DDChangeColor(SD* lpSD, int x, int y, int w, int h, const PALETTEENTRY* from, const PALETTEENTRY* to, int count) {
  if (!DDHasSurface(lpSD) || !from || !to) return false;
  const int depth = g_DDConfig.nBpp;
  if (depth != 16 && depth != 32) return true;
  SDLockGuard lock;
  if (!lock.Lock(lpSD)) return false;
  const SD* sd = lock.m_lpSD;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Clipping moves the edges and not the size: x = -5 with w = 20 covers columns 0 to 14. The
  // pitch is a limit too, so that a row never runs into the next.
  const int x1 = std::min({x + w, sd->nWidth, lock.m_nPitch}), y1 = std::min(y + h, sd->nHeight);
  const bool d3d = lpDTCon != nullptr;
  const ChannelLayout& L = g_PixelLayout;
  if (d3d && lock.m_nBpp == 16) ECLogF("DDChangeColor 16bit");
  // Only the first replacement of a call is logged, to keep the log from growing with the pixel
  // count.
  bool logged = false;
  auto note = [&](int i) {
    if (logged) return;
    logged = true;
    ECLogF("chg (%d,%d,%d) -> (%d,%d,%d)", from[i].peRed, from[i].peGreen, from[i].peBlue, to[i].peRed, to[i].peGreen,
           to[i].peBlue);
  };
  for (int yy = y0; yy < y1; ++yy) {
    BYTE* row = lock.m_pBits + static_cast<size_t>(yy) * lock.m_nPitch * lock.m_nBytesPerPixel;
    for (int xx = x0; xx < x1; ++xx) {
      if (lock.m_nBpp == 32) {
        uint32_t& p = reinterpret_cast<uint32_t*>(row)[xx];
        // A pixel of 0 is skipped, while opaque black, 0xFF000000, can still match a black entry.
        if (d3d && p == 0) continue;  // transparent
        for (int i = 0; i < count; ++i) {
          if ((p & 0x00FFFFFFu) == Rgb(from[i])) {
            p = (p & 0xFF000000u) | Rgb(to[i]);
            note(i);
            break;
          }
        }
      } else if (lock.m_nBpp == 16) {
        uint16_t& p = reinterpret_cast<uint16_t*>(row)[xx];
        for (int i = 0; i < count; ++i) {
          bool match;
          if (d3d) {
            if (!((p >> L.nShiftA) & 1)) break;  // transparent
            const uint32_t pr = (p >> L.nShiftR) & L.nMaxR, pg = (p >> L.nShiftG) & L.nMaxG,
                           pb = (p >> L.nShiftB) & L.nMaxB;
            // Accepts a match in either direction: the table colour reduced to the pixel's depth,
            // or the pixel expanded to 8 bits. Several 8-bit colours share one 16-bit value, so
            // the earliest matching entry wins.
            match = (pr == ReduceChannel(from[i].peRed, L.nMaxR) && pg == ReduceChannel(from[i].peGreen, L.nMaxG) &&
                     pb == ReduceChannel(from[i].peBlue, L.nMaxB)) ||
                    (ExpandChannel(pr, L.nMaxR) == from[i].peRed && ExpandChannel(pg, L.nMaxG) == from[i].peGreen &&
                     ExpandChannel(pb, L.nMaxB) == from[i].peBlue);
          } else {
            match = p == DDPalToRGB16(&from[i]);
          }
          if (match) {
            p = d3d ? Pack3D16(to[i]) : DDPalToRGB16(&to[i]);
            note(i);
            break;
          }
        }
      }
    }
  }
  return true;
}

// Moves palette numbers up by 3 and recolours the pixels from g_Palette. The new numbers are
// stored, so a second call shifts them again.
void DDShiftPaletteIndex(SD* lpSD) {
  if (!lpSD) return;
  SDLockGuard lock;
  if (!lock.Lock(lpSD)) {
    NoMemoryBox();
    return;
  }
  SD* sd = lock.m_lpSD;
  const bool d3d = lpDTCon != nullptr;
  BYTE* index =
      d3d ? (sd->lpDT ? sd->lpDT->lpIndexImage : nullptr) : (sd->lpDDRec ? sd->lpDDRec->lpIndexImage : nullptr);
  const int bpp = lock.m_nBpp;
  // An 8-bit surface holds the numbers in its pixels; deeper ones need the separate index image.
  if (bpp != 8 && !index) return;  // nothing recorded to shift by
  const int pitch = lock.m_nPitch;
  const int w = std::min(sd->nWidth, pitch), h = sd->nHeight;
  const ChannelLayout& L = g_PixelLayout;
  for (int y = 0; y < h; ++y) {
    BYTE* row = lock.m_pBits + static_cast<size_t>(y) * pitch * lock.m_nBytesPerPixel;
    for (int x = 0; x < w; ++x) {
      // The index image has rows of the lock's pitch, not of the picture's width: with pitch 256,
      // x = 5 on row 2 is entry 517.
      const size_t at = static_cast<size_t>(y) * pitch + x;
      const int c = bpp == 8 ? row[x] : index[at];
      // Numbers 7 to 181 move, landing on 10 to 184. Number 43 is left out, and so is 182, which
      // would land on 185.
      if (c == 0 || c == 43 || c + 3 < 10 || c + 3 > 184) continue;
      const PALETTEENTRY& e = g_Palette[c + 3];
      // Transparent pixels stay transparent, whatever number they carry.
      if (bpp == 8) {
        if (!d3d && row[x] == g_dwColorKey) continue;
        row[x] = static_cast<BYTE>(c + 3);
      } else if (bpp == 32) {
        uint32_t& p = reinterpret_cast<uint32_t*>(row)[x];
        if (d3d ? (p >> 24) == 0 : (p & 0x00FFFFFFu) == (g_dwColorKey & 0x00FFFFFFu)) continue;
        p = (p & 0xFF000000u) | Rgb(e);
        // The number changes only along with its pixel, after the transparency test, so the two
        // stay in step.
        index[at] = static_cast<BYTE>(c + 3);
      } else if (bpp == 16) {
        uint16_t& p = reinterpret_cast<uint16_t*>(row)[x];
        if (d3d ? !((p >> L.nShiftA) & 1) : p == g_dwColorKey) continue;
        p = d3d ? Pack3D16(e) : DDPalToRGB16(&e);
        index[at] = static_cast<BYTE>(c + 3);
      }
    }
  }
}

// Recolours pixels numbered first to last from pal, leaving the index image unchanged so that it
// can be called again with another palette. A surface without an index image counts as success.
bool DDRenderIndexImage(SD* lpSD, int x, int y, int w, int h, const PALETTEENTRY* pal, int first, int last) {
  if (!lpSD || !pal) return false;
  const int depth = g_DDConfig.nBpp;
  if (depth != 16 && depth != 32) return true;  // an 8-bit display shows the palette itself
  SDLockGuard lock;
  if (!lock.Lock(lpSD)) return false;
  SD* sd = lock.m_lpSD;
  const bool d3d = lpDTCon != nullptr;
  const BYTE* index =
      d3d ? (sd->lpDT ? sd->lpDT->lpIndexImage : nullptr) : (sd->lpDDRec ? sd->lpDDRec->lpIndexImage : nullptr);
  if (!index) return true;
  const int pitch = lock.m_nPitch;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min({x + w, sd->nWidth, pitch}), y1 = std::min(y + h, sd->nHeight);
  // A range with first above last matches nothing.
  const int lo = std::max(first, 0), hi = std::min(last, 255);
  for (int yy = y0; yy < y1; ++yy) {
    BYTE* row = lock.m_pBits + static_cast<size_t>(yy) * pitch * lock.m_nBytesPerPixel;
    for (int xx = x0; xx < x1; ++xx) {
      const int c = index[static_cast<size_t>(yy) * pitch + xx];
      if (c < lo || c > hi) continue;
      const PALETTEENTRY& e = pal[c];
      // Transparent pixels stay transparent, whatever number they carry.
      if (lock.m_nBpp == 32) {
        uint32_t& p = reinterpret_cast<uint32_t*>(row)[xx];
        if (d3d ? (p >> 24) == 0 : (p & 0x00FFFFFFu) == (g_dwColorKey & 0x00FFFFFFu)) continue;
        p = (p & 0xFF000000u) | Rgb(e);
      } else if (lock.m_nBpp == 16) {
        uint16_t& p = reinterpret_cast<uint16_t*>(row)[xx];
        if (d3d ? !((p >> g_PixelLayout.nShiftA) & 1) : p == g_dwColorKey) continue;
        p = d3d ? Pack3D16(e) : DDPalToRGB16(&e);
      }
    }
  }
  return true;
}

// Cuts the picture into strips and displaces each along a sine, sideways for rows and up or down
// for columns. Non-positive sizes draw nothing.
void DDBltWave(SD* lpDst, int x, int y, int w, int h, int nFreq, double dAmplitude, int nPhase, int nStrip, SD* lpSrc,
               int sx, int sy, DWORD dwFlags, bool bColumns) {
  if (nStrip <= 0 || w <= 0 || h <= 0) return;
  const int L = bColumns ? w : h;
  DDBeginSpriteBatch(0);
  for (int k = 1; (k - 1) * nStrip < L; ++k) {
    const int start = (k - 1) * nStrip;
    // The last strip takes what is left: a length of 25 in strips of 10 gives 10, 10 and 5.
    const int len = std::min(nStrip, L - start);
    // nFreq multiplies the phase as well as the position. With L = 100, nStrip = 10, nFreq = 1 and
    // nPhase = 0 the first strip is at 36 degrees; an amplitude of 8 gives 4.7, cut to 4 pixels.
    const double theta = (nPhase + k * nStrip * 360.0 / L) * nFreq;
    const int d = static_cast<int>(dAmplitude * std::sin(theta * kPi / 180.0));
    if (bColumns) {
      DDBltFast(lpDst, x + start, y + d, len, h, lpSrc, sx + start, sy, dwFlags);
    } else {
      DDBltFast(lpDst, x + d, y + start, w, len, lpSrc, sx, sy + start, dwFlags);
    }
  }
  DDEndSpriteBatch();
}

// Shifts alternate strips in opposite directions. A strip size of 0 means a plain copy, and a
// negative one draws nothing.
void DDBltStripes(SD* lpDst, int x, int y, int w, int h, int nStrip, int nOffset, SD* lpSrc, int sx, int sy,
                  DWORD dwFlags, bool bColumns) {
  if (nStrip == 0) {
    DDBltFast(lpDst, x, y, w, h, lpSrc, sx, sy, dwFlags);
    return;
  }
  if (nStrip < 0) return;
  // Counts whole strips only: a length of 100 in strips of 30 gives 3, covering the first 90
  // pixels.
  const int n = (bColumns ? w : h) / nStrip;
  DDBeginSpriteBatch(0);
  // Odd strips first, pushed back; then even strips, pushed forward.
  for (int parity = 1; parity >= 0; --parity) {
    // With nOffset = 4, strips 1, 3 and so on move by -4, and 0, 2 and so on by +4.
    const int shift = parity ? -nOffset : nOffset;
    for (int i = parity; i < n; i += 2) {
      const int at = i * nStrip;
      if (bColumns) {
        DDBltFast(lpDst, x + at, y + shift, nStrip, h, lpSrc, sx + at, sy, dwFlags);
      } else {
        DDBltFast(lpDst, x + shift, y + at, w, nStrip, lpSrc, sx, sy + at, dwFlags);
      }
    }
  }
  DDEndSpriteBatch();
}

// Compares the address, so another SD of the same size does not count.
bool DDIsFullScreenBackBuffer(SD* lpSD) { return lpSD == &g_BackBuffer && g_DDConfig.nWindowMode == 0; }

// The four bars lie inside the rectangle and overlap at the corners. For x = 10, w = 100 and t = 2
// the right bar starts at 108.
void DDDrawFrame(SD* lpDst, int x, int y, int w, int h, int t, int nPal) {
  DDBeginFillBatch();
  DDFillRect(lpDst, x, y, w, t, nPal);
  DDFillRect(lpDst, x, y + h - t, w, t, nPal);
  DDFillRect(lpDst, x, y, t, h, nPal);
  DDFillRect(lpDst, x + w - t, y, t, h, nPal);
  DDEndFillBatch();
}

void DDDrawWindow(SD* lpDst, int x, int y, int w, int h, SD* lpSkin, int t, int nPal) {
  DDBltFast(lpDst, x, y, w, h, lpSkin, 0, 0, 0);
  // The frame is grown by t on each side so that it surrounds the skin without covering it: x =
  // 10, w = 100 and t = 2 give a frame at 8, 104 wide.
  DDDrawFrame(lpDst, x - t, y - t, w + 2 * t, h + 2 * t, t, nPal);
}
