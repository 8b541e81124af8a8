/*
 * Reads palette colours from a picture, blends and rotates them, and runs the fades between
 * scenes. DDFadeOut and DDFadeIn share FadeStep, which keeps an angle between calls and has
 * DrawFadeStep turn its sine into brightness. In 3-D a step lays translucent black over the back
 * buffer; in 2-D it blends the palette at 8 bits, or the pixels of a snapshot in g_DDWorkSD at
 * greater depths. The caller calls a fade once per frame until it returns true.
 */
#include "media/draw/palette.h"

#include <algorithm>
#include <cmath>

#include "media/draw/context.h"
#include "platform/gfx/pixel.h"
#include "platform/gfx/raster.h"
#include "shell/log.h"

PALETTEENTRY g_Palette[256];
PALETTEENTRY g_PaletteWork[256];

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fade angles in degrees, by back end (0: 3-D, 1: 2-D).
double g_fadeOut[2] = {90, 90};
// At 90 degrees the picture shows in full, at 0 only the fade colour. The angles outlive a call,
// so a fade dropped halfway goes on from there the next time.
double g_fadeIn[2] = {0, 0};

int BackEnd() { return lpDTCon ? 0 : 1; }

double Sine(double degrees) { return std::sin(degrees * kPi / 180.0); }

// 3-D: black with alpha `a` over the whole back buffer. False when the scene
// or the render target cannot be set.
bool DarkenBackBuffer(int a) {
  // Passed by address, since the redirection may put another surface in its place; the size of the
  // quad is taken from the result.
  SD* target = &g_BackBuffer;
  DDRedirectBackBuffer(&target);
  if (!DDHasSurface(target) || !DDBeginScene() || !DDSetRenderTarget(0, target)) return false;
  // Colour and alpha both come from the quad's own vertex colour, so no texture has an influence
  // on the darkening.
  lpDevice->SetTextureStageState(0, D3DTSS::ColorOp, D3DTOP_SELECTARG2);
  lpDevice->SetTextureStageState(0, D3DTSS::ColorArg2, D3DTA_DIFFUSE);
  lpDevice->SetTextureStageState(0, D3DTSS::AlphaOp, D3DTOP_SELECTARG2);
  lpDevice->SetTextureStageState(0, D3DTSS::AlphaArg2, D3DTA_DIFFUSE);
  // Alpha sits in the top byte and the colour bytes are 0: a = 128 gives 0x80000000,
  // half-transparent black. `a` must stay within 0..255.
  const D3DQuad q{0, 0, target->nWidth, target->nHeight, 0, 0, 0, 0, static_cast<DWORD>(a) << 24};
  lpDevice->DrawQuads(&q, 1);
  DDBackToRestTarget();
  return true;
}

// One step of a fade at `angle` (2-D: `starting` takes a new snapshot first).
bool DrawFadeStep(double angle, bool starting, PALETTEENTRY* work, int first, int last, BYTE r, BYTE g, BYTE b,
                  const PALETTEENTRY* master) {
  // Sine 1 gives alpha 0 (picture untouched), sine 0 gives 255 (black). At 30 degrees 255 * 0.5 is
  // cut to 127, so alpha is 128. The colour r, g, b plays no part here.
  if (lpDTCon) return DarkenBackBuffer(255 - static_cast<int>(255 * Sine(angle)));
  if (!DDInfo) return false;
  const int depth = g_DDConfig.nBpp;
  if (starting && depth > 8) {
    // The snapshot is the whole back buffer as it stands, copied surface to
    // surface.
    if (DDHasSurface(&g_DDWorkSD) && DDHasSurface(&g_BackBuffer)) {
      // Taken only on the first step or a skip. Later steps blend from this copy, not from the
      // already faded back buffer, so the darkening does not compound.
      g_DDWorkSD.lpDDRec->lpSurface->BltFast(0, 0, g_BackBuffer.lpDDRec->lpSurface, nullptr,
                                             DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
    }
  }
  // 256 is the whole source and 0 the whole colour, the scale that DDBlendPalette and DDFade_UnPal
  // share.
  const int factor = static_cast<int>(256 * Sine(angle));
  if (depth == 8) {
    DDBlendPalette(work, first, last, factor, r, g, b, master);
    // DDBlendPalette clamps its band, but the upload takes first and last as given, so a band
    // reaching outside 0..255 changes `work` without reaching the display.
    if (g_lpDDPalette && first >= 0 && last >= first && last < 256) {
      g_lpDDPalette->SetEntries(0, first, last - first + 1, work + first);
    }
  } else if (depth == 16 || depth == 24 || depth == 32) {
    DDFade_UnPal(&g_BackBuffer, factor, r, g, b, &g_DDWorkSD);
  }
  return true;
}

}  // namespace

// Entry n comes from pixel (n % 16, 8 + n / 16): entry 35 is read at x = 3, y = 10.
bool DDSetPalette_UnPal(PALETTEENTRY* pal, SD* lpPicture) {
  if (!pal || !lpPicture) return false;
  SDLockGuard lock;
  if (!lock.Lock(lpPicture)) {
    ECLogF("DDSetPalette_UnPal Lock Err");
    return false;
  }
  const SD* pic = lock.m_lpSD;
  // The lock's pitch counts pixels, not bytes, so it can bound the width directly.
  const int w = std::min(pic->nWidth, lock.m_nPitch), h = pic->nHeight;
  const bool d3d = lpDTCon != nullptr;
  const ChannelLayout& L = g_PixelLayout;
  if (lock.m_nBpp != 16 && lock.m_nBpp != 32) return false;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int x = c, y = 8 + r;
      if (x >= w || y >= h) continue;  // a picture too small for the block
      PALETTEENTRY& e = pal[16 * r + c];
      const BYTE* row = lock.m_pBits + static_cast<size_t>(y) * lock.m_nPitch * lock.m_nBytesPerPixel;
      if (lock.m_nBpp == 32) {
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        // A transparent pixel leaves its entry as it was, so colours that DDLoadPaletteFromFile
        // took from the colour table survive there.
        if (d3d && (p >> 24) == 0) continue;
        e.peRed = static_cast<BYTE>(p >> 16);
        e.peGreen = static_cast<BYTE>(p >> 8);
        e.peBlue = static_cast<BYTE>(p);
        e.peFlags = static_cast<BYTE>(p >> 24);
      } else {
        const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
        const uint32_t pr = (p >> L.nShiftR) & L.nMaxR, pg = (p >> L.nShiftG) & L.nMaxG,
                       pb = (p >> L.nShiftB) & L.nMaxB;
        if (d3d) {
          if (!((p >> L.nShiftA) & 1)) continue;
          e.peRed = static_cast<BYTE>(ExpandChannel(pr, L.nMaxR));
          e.peGreen = static_cast<BYTE>(ExpandChannel(pg, L.nMaxG));
          e.peBlue = static_cast<BYTE>(ExpandChannel(pb, L.nMaxB));
        } else {
          // Raw levels are kept, because DDPalToRGB16 only masks and shifts them and never scales.
          e.peRed = static_cast<BYTE>(pr);
          e.peGreen = static_cast<BYTE>(pg);
          e.peBlue = static_cast<BYTE>(pb);
        }
      }
    }
  }
  return true;
}

WORD DDPalToRGB16(const PALETTEENTRY* pe) {
  if (lpDTCon) {
    ECLogF("DDPalToRGB16はDirect3Dでは未対応");
    return 0;
  }
  if (!pe) return 0;
  const ChannelLayout& L = g_PixelLayout;
  return static_cast<WORD>((pe->peBlue & L.nMaxB) << L.nShiftB | (pe->peGreen & L.nMaxG) << L.nShiftG |
                           (pe->peRed & L.nMaxR) << L.nShiftR);
}

// Works in 8.8 fixed point: a channel of 200 blended towards 0 with factor 128 becomes 200 * 128
// >> 8 = 100. The band is cut to 0..255, and an empty one changes nothing.
void DDBlendPalette(PALETTEENTRY* dst, int first, int last, int factor, BYTE r, BYTE g, BYTE b,
                    const PALETTEENTRY* src) {
  if (!dst || !src) return;
  first = std::max(first, 0);
  last = std::min(last, 255);
  factor = std::clamp(factor, 0, 256);
  for (int i = first; i <= last; ++i) {
    // Copied first, so dst and src may be the same array.
    const PALETTEENTRY s = src[i];
    dst[i].peRed = static_cast<BYTE>((s.peRed * factor + r * (256 - factor)) >> 8);
    dst[i].peGreen = static_cast<BYTE>((s.peGreen * factor + g * (256 - factor)) >> 8);
    dst[i].peBlue = static_cast<BYTE>((s.peBlue * factor + b * (256 - factor)) >> 8);
    dst[i].peFlags = PC_RESERVED;
  }
}

void DDFade_UnPal(SD* lpDst, int factor, BYTE r, BYTE g, BYTE b, SD* lpSnapshot) {
  if (lpDTCon) {
    ECLogF("D3DではDDFade_UnPalは未対応");
    return;
  }
  // With one surface as both source and target, each step would blend pixels that are already
  // faded.
  if (!lpDst || !lpSnapshot || lpDst == lpSnapshot) return;
  SDLockGuard ls, ld;
  if (!ls.Lock(lpSnapshot) || !ld.Lock(lpDst)) return;
  // Pixels are not converted between depths; a mismatch draws nothing.
  if (ls.m_nBpp != ld.m_nBpp) return;
  const uint32_t f = static_cast<uint32_t>(std::clamp(factor, 0, 256));
  const int w = std::min({lpDst->nWidth, lpSnapshot->nWidth, ld.m_nPitch, ls.m_nPitch});
  const int h = std::min(lpDst->nHeight, lpSnapshot->nHeight);
  if (ld.m_nBpp == 32) {
    RectTowardColor32(reinterpret_cast<uint32_t*>(ld.m_pBits), ld.m_nPitch,
                      reinterpret_cast<const uint32_t*>(ls.m_pBits), ls.m_nPitch, w, h, f, r, g, b);
  } else if (ld.m_nBpp == 16) {
    // Each channel by its own level: expand, blend, reduce again.
    const ChannelLayout& L = g_PixelLayout;
    const PixelChannels ch{L.nShiftR,
                           L.nShiftG,
                           L.nShiftB,
                           16,
                           static_cast<uint32_t>(L.nMaxR),
                           static_cast<uint32_t>(L.nMaxG),
                           static_cast<uint32_t>(L.nMaxB),
                           0};
    const uint32_t colour[4] = {r, g, b, 0};
    const uint32_t maxes[4] = {ch.maxR, ch.maxG, ch.maxB, 0};  // no alpha
    // Gives the new level of channel k for an old one. Level 31 of 31 expands to 255, half-way to
    // black is 127, and that reduces to level 15.
    const ChannelMap16 map = MakeChannelMap16(ch, [&](int k, uint32_t level) {
      const uint32_t mixed = (ExpandChannel(level, maxes[k]) * f + colour[k] * (256 - f)) >> 8;
      return ReduceChannel(mixed, maxes[k]);
    });
    RectMap16(reinterpret_cast<uint16_t*>(ld.m_pBits), ld.m_nPitch, reinterpret_cast<const uint16_t*>(ls.m_pBits),
              ls.m_nPitch, w, h, map);
  }
}

namespace {

// One step of either fade: the angle runs from `start` to `end` by dSpeed per
// call; the step at `end` draws the end state, returns true and re-arms.
bool FadeStep(double& angle, double start, double end, PALETTEENTRY* work, int first, int last, BYTE r, BYTE g, BYTE b,
              double dSpeed, const PALETTEENTRY* master, bool bSkip) {
  // A skip jumps to the end state, draws it and completes in this same call.
  if (bSkip) angle = end;
  // When drawing fails the angle stays put, so the next call repeats the step. The exact
  // comparison with `start` holds because re-arming assigns that very value.
  if (!DrawFadeStep(angle, angle == start || bSkip, work, first, last, r, g, b, master)) return false;
  if (start > end ? angle <= end : angle >= end) {
    angle = start;
    return true;
  }
  // Clamped so that the end state is drawn exactly. A fade-out with dSpeed 40 draws 90, 50, 10 and
  // 0 and returns true on the fourth call. dSpeed must be positive, or the end is never reached.
  angle = start > end ? std::max(angle - dSpeed, end) : std::min(angle + dSpeed, end);
  return false;
}

}  // namespace

bool DDFadeOut(PALETTEENTRY* work, int first, int last, BYTE r, BYTE g, BYTE b, double dSpeed,
               const PALETTEENTRY* master, bool bSkip) {
  return FadeStep(g_fadeOut[BackEnd()], 90, 0, work, first, last, r, g, b, dSpeed, master, bSkip);
}

// In 2-D the new picture must already be in the back buffer at the first call, as that is when the
// snapshot is taken.
bool DDFadeIn(PALETTEENTRY* work, int first, int last, BYTE r, BYTE g, BYTE b, double dSpeed,
              const PALETTEENTRY* master, bool bSkip) {
  return FadeStep(g_fadeIn[BackEnd()], 0, 90, work, first, last, r, g, b, dSpeed, master, bSkip);
}

void DDResetFades() {
  g_fadeOut[0] = g_fadeOut[1] = 90;
  g_fadeIn[0] = g_fadeIn[1] = 0;
}

void DDRotatePalette(PALETTEENTRY* dst, int first, int last, int nShift, int nDirection, const PALETTEENTRY* src) {
  if (!dst || !src) return;
  const int depth = g_DDConfig.nBpp;
  if (depth != 8 && depth != 16 && depth != 32) return;
  // The copy lets dst and src be the same array. All 256 entries are read and written, whatever
  // the band.
  PALETTEENTRY copy[256];
  std::copy(src, src + 256, copy);
  std::copy(copy, copy + 256, dst);
  first = std::max(first, 0);
  last = std::min(last, 255);
  const int n = last - first + 1;
  if (n <= 1) return;
  // The shift is taken modulo the band, so any shift stays inside it.
  int s = nShift % n;
  // The remainder takes the sign of nShift: -1 in a band of 4 gives -1, which becomes 3.
  if (s < 0) s += n;
  // Going down by s equals going up by n - s; the second modulo turns n back into 0 when s is 0.
  if (nDirection != 0) s = (n - s) % n;
  // With first = 10, n = 4 and s = 1, entry 10 moves to 11 and entry 13 wraps round to 10.
  for (int k = 0; k < n; ++k) dst[first + (k + s) % n] = copy[first + k];
}
