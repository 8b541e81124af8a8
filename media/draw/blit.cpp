/*
 * Fills rectangles and copies pictures between surfaces, with quads and clears when lpDTCon is set
 * and with Blt or BltFast otherwise. A 3-D call first resolves links and the virtual back buffer;
 * most then clip and either queue a record in g_FillBatch or g_SpriteBatch or draw at once, while
 * some work on locked pixels. Drawing at once means opening the scene, setting the target, setting
 * the stages, sending the quad and putting the resting target back. The End calls do the same for
 * each run of like records, so Begin and End have to be paired. Bitmap text goes through the
 * sprite batch.
 */
#include "media/draw/blit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "media/draw/context.h"
#include "media/draw/palette.h"
#include "platform/gfx/pixel.h"
#include "platform/gfx/raster.h"
#include "shell/log.h"

FillBatch g_FillBatch;
SpriteBatch g_SpriteBatch;

namespace {

// Intersects [x, x + w) x [y, y + h) with [0, maxW) x [0, maxH); false when
// nothing is left.
bool ClipToSurface(int& x, int& y, int& w, int& h, int maxW, int maxH) {
  // The far edges are summed in 64 bits because x + w can overflow an int. With x = -5, w = 20 and
  // maxW = 10 the edges become 0 and 10, so x = 0 and w = 10; a negative w ends before it starts
  // and gives false.
  int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, maxW);
  int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, maxH);
  if (x0 >= x1 || y0 >= y1) return false;
  x = static_cast<int>(x0);
  y = static_cast<int>(y0);
  w = static_cast<int>(x1 - x0);
  h = static_cast<int>(y1 - y0);
  return true;
}

D3DTexture* TextureOf(SD* sd) { return sd && sd->lpDT ? sd->lpDT->lpTexture : nullptr; }

// The colour a plain copy of a keyed picture leaves under its transparent
// pixels: the key colour on the back buffer, transparency elsewhere.
DWORD PreClearColor(SD* dst) { return dst == &g_BackBuffer ? lpDTCon->dwKeyColor : 0; }

// Clears part of whatever target is set on the device, so the caller sets the render target first.
void ClearRect(int x, int y, int w, int h, DWORD argb) {
  RECT r{x, y, x + w, y + h};
  lpDevice->Clear(1, &r, argb);
}

// Argument 1 is the texture and argument 2 the vertex colour for both operations. All six states
// are written before each draw because the fills point argument 2 elsewhere and change the
// operations.
void SetBlitStages(DWORD colorOp, DWORD alphaOp) {
  lpDevice->SetTextureStageState(0, D3DTSS::ColorOp, colorOp);
  lpDevice->SetTextureStageState(0, D3DTSS::ColorArg1, D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, D3DTSS::ColorArg2, D3DTA_DIFFUSE);
  lpDevice->SetTextureStageState(0, D3DTSS::AlphaOp, alphaOp);
  lpDevice->SetTextureStageState(0, D3DTSS::AlphaArg1, D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, D3DTSS::AlphaArg2, D3DTA_DIFFUSE);
}

D3DQuad QuadOf(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, DWORD diffuse) {
  return D3DQuad{dx, dy, dw, dh, sx, sy, sw, sh, diffuse};
}

// Palette number to a 3-D ARGB colour (0 is transparent).
DWORD PalToArgb(DWORD pal) {
  if (pal > 255) {
    ECLogF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(pal));
    return 0;
  }
  // Number 0 gives the transparent value whatever colour its palette entry holds. The other
  // numbers come out opaque: an entry of red 0x10, green 0x20, blue 0x30 gives 0xFF102030.
  if (pal == 0) return lpDTCon->dwTransmit_32;
  const PALETTEENTRY& e = g_Palette[pal];
  return 0xFF000000u | static_cast<DWORD>(e.peRed) << 16 | static_cast<DWORD>(e.peGreen) << 8 | e.peBlue;
}

// Palette number to a 2-D pixel value.
DWORD PalToPixel(DWORD pal) {
  if (pal > 255) {
    ECLogF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(pal));
    return 0;
  }
  const PALETTEENTRY& e = g_Palette[pal];
  const ChannelLayout& L = g_PixelLayout;
  switch (g_DDConfig.nBpp) {
    // On an 8-bit display the pixel is the palette number itself, so the entry's colour is not
    // used.
    case 8: return pal;
    case 16:
      return (static_cast<DWORD>(e.peBlue) & L.nMaxB) << L.nShiftB |
             (static_cast<DWORD>(e.peGreen) & L.nMaxG) << L.nShiftG |
             (static_cast<DWORD>(e.peRed) & L.nMaxR) << L.nShiftR;
    default: return static_cast<DWORD>(e.peRed) << 16 | static_cast<DWORD>(e.peGreen) << 8 | e.peBlue;
  }
}

bool DDFill2D(SD* lpSD, int x, int y, int w, int h, DWORD value) {
  if (!DDHasSurface(lpSD)) return false;
  // The clip changes the local copies of the rectangle, and the RECT below is built from the
  // clipped values, with right and bottom exclusive.
  if (!ClipToSurface(x, y, w, h, lpSD->nWidth, lpSD->nHeight)) return false;
  RECT r{x, y, x + w, y + h};
  DDBltFx fx;
  fx.fillColor = value;
  return lpSD->lpDDRec->lpSurface->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK;
}

// The CPU path of a 3-D blit: locked pixels, every pixel tested against both
// surfaces, no clipping otherwise.
bool CpuBlt(SD* dst, int dx, int dy, int dw, int dh, SD* src, int sx, int sy, int sw, int sh, DWORD flags) {
  // A negative source width is let through, since it means a mirrored copy; a zero would leave
  // nothing to sample.
  if (dw <= 0 || dh <= 0 || sw == 0 || sh == 0) return false;
  SDLockGuard ld, ls;
  if (!ld.Lock(dst) || !ls.Lock(src)) return false;
  // Locking may have moved on to a linked surface or to the virtual back buffer. Sizes and formats
  // are therefore read from the surfaces the guards really hold, not from the arguments.
  SD* d = ld.m_lpSD;
  SD* s = ls.m_lpSD;
  const int bytes = ld.m_nBytesPerPixel;
  // Pixels are copied whole, so 16-bit and 32-bit surfaces cannot be mixed here.
  if (bytes != ls.m_nBytesPerPixel) return false;
  // A 5-6-5 back buffer has no alpha bit, so 16-bit source pixels are repacked for it; in the
  // other cases the raw value is copied.
  const bool toFullScreen565 = d == &g_BackBuffer && lpDTCon->fmtBackBuffer == PixelFormat::R5G6B5;
  const PixelFormat sf = s->lpDT->lpSurface->Format();
  const int dW = std::min(d->nWidth, ld.m_nPitch), dH = d->nHeight;
  const int sW = std::min(s->nWidth, ls.m_nPitch), sH = s->nHeight;
  const bool equal = sw == dw && sh == dh;
  // Source pixels per destination pixel. A width of 16 stretched to 32 gives 0.5, so columns 0 and
  // 1 both read source column 0. Each position is computed from its index rather than by adding up
  // steps, so rounding errors do not build up.
  const float rx = static_cast<float>(sw) / static_cast<float>(dw);
  const float ry = static_cast<float>(sh) / static_cast<float>(dh);
  for (int i = 0; i < dh; ++i) {
    const int ty = dy + i;
    const int fy = equal ? sy + i : sy + static_cast<int>(static_cast<float>(i) * ry);
    // Rows outside either surface are skipped before a row pointer is formed from them.
    if (ty < 0 || ty >= dH || fy < 0 || fy >= sH) continue;
    BYTE* drow = ld.m_pBits + static_cast<size_t>(ty) * ld.m_nPitch * bytes;
    const BYTE* srow = ls.m_pBits + static_cast<size_t>(fy) * ls.m_nPitch * bytes;
    for (int j = 0; j < dw; ++j) {
      const int tx = dx + j;
      int fx;
      if (equal) {
        fx = sx + j;
      } else {
        const int step = static_cast<int>(static_cast<float>(j) * rx);
        if (sw > 0) {
          if (step < 0 || step > sw - 1) continue;
          fx = sx + step;
        } else {
          // With a negative width sx is the exclusive right edge, hence the extra -1. For sx = 64,
          // sw = -16, dw = 32, column 0 has step 0 and reads 63, and column 31 has step -15 and
          // reads 48, so the columns 63 down to 48 are covered.
          if (step < sw + 1 || step > 0) continue;
          fx = sx + step - 1;
        }
      }
      if (tx < 0 || tx >= dW || fx < 0 || fx >= sW) continue;
      if (bytes == 4) {
        const uint32_t v = reinterpret_cast<const uint32_t*>(srow)[fx];
        // Only a fully transparent pixel is skipped. One with partial alpha is copied as it is,
        // alpha included, without blending.
        if ((flags & 1) && (v >> 24) == 0) continue;
        reinterpret_cast<uint32_t*>(drow)[tx] = v;
      } else {
        const uint16_t v = reinterpret_cast<const uint16_t*>(srow)[fx];
        // For 16-bit pixels the top bit is taken as the alpha bit.
        if ((flags & 1) && !(v & 0x8000)) continue;
        reinterpret_cast<uint16_t*>(drow)[tx] =
            toFullScreen565 ? static_cast<uint16_t>(PackArgb(PixelFormat::R5G6B5, UnpackToArgb(sf, v))) : v;
      }
    }
  }
  return true;
}

// Stores a clipped blit together with the vertex colour and stage operations in force now, so
// later changes to lpDTCon do not affect blits that are already queued.
void QueueSprite(SD* dst, int dx, int dy, int dw, int dh, SD* src, int sx, int sy, int sw, int sh, DWORD flags) {
  SpriteBatch& b = g_SpriteBatch;
  int prio = 0;
  // The first entry for the source counts, and a source without one has priority 0. Opening a
  // batch empties this list, so priorities must be entered after DDBeginSpriteBatch.
  for (const auto& p : b.priorities) {
    if (p.first == src) {
      prio = p.second;
      break;
    }
  }
  // Counting comes before the order is formed, so the first blit has number 1. The third blit with
  // priority 10 gets order 13 and, in a sorted batch, is drawn after the plain blits 4 to 12.
  ++b.nCount;
  b.records.push_back(SpriteBatchRec{prio + b.nCount, dst, src, dx, dy, dw, dh, sx, sy, sw, sh, flags,
                                     lpDTCon->dwVertexColor, lpDTCon->dwColorOp, lpDTCon->dwAlphaOp, 0});
}

// Everything that is set once per draw call has to be equal here, because DDEndSpriteBatch takes
// the source, target, flags and operations of a run from its first record.
bool SameRun(const SpriteBatchRec& a, const SpriteBatchRec& b) {
  return a.lpSrc == b.lpSrc && a.lpDst == b.lpDst && a.dwVertexColor == b.dwVertexColor && a.dwFlags == b.dwFlags &&
         a.dwColorOp == b.dwColorOp && a.dwAlphaOp == b.dwAlphaOp && a.nReserved == b.nReserved;
}

// Draws a batch's records in runs of neighbours that `same` puts together:
// for each run a vertex buffer of its quads, the scene and the run's target,
// then draw(first, end) and the resting target again. A run whose buffer or
// target cannot be had loses its first record, and the rest are grouped
// again.
template <typename Rec, typename Same, typename Target, typename Draw>
void DrawRuns(const std::vector<Rec>& records, Same same, Target target, Draw draw) {
  size_t i = 0;
  while (i < records.size()) {
    // Records are compared with the first one of the run and only while they adjoin, which keeps
    // the drawing order. Sources A, A, B, A make three runs, not two.
    size_t end = i + 1;
    while (end < records.size() && same(records[i], records[end])) ++end;
    D3DVertexBuffer* vb = nullptr;
    if (lpDevice->CreateVertexBuffer(static_cast<UINT>(kQuadVertexBytes * (end - i)), &vb) != D3D_OK) {
      ReportLogECF("CreateVertexBuffer Err");
      ++i;
      continue;
    }
    if (!DDBeginScene() || !DDSetRenderTarget(0, target(records[i]))) {
      vb->Release();
      ++i;
      continue;
    }
    draw(i, end);
    vb->Release();
    // The resting target is restored after each run, so the next run has to set its own target
    // again.
    DDBackToRestTarget();
    i = end;
  }
}

}  // namespace

bool DDFillRect(SD* lpSD, int x, int y, int w, int h, DWORD dwPalNum) {
  if (!lpSD) return false;
  // The two modes need different values for the same palette number: ARGB for the device, a
  // display pixel for the 2-D fill.
  if (lpDTCon) return DDFillRectColor(lpSD, x, y, w, h, PalToArgb(dwPalNum));
  if (!DDInfo) return false;
  return DDFill2D(lpSD, x, y, w, h, PalToPixel(dwPalNum));
}

bool DDFillSurface(SD* lpSD, DWORD dwPalNum) {
  if (!lpSD) return false;
  return DDFillRect(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, dwPalNum);
}

bool DDFillRectColor(SD* lpSD, int x, int y, int w, int h, DWORD dwColor) {
  if (!lpSD) return false;
  if (!lpDTCon) return DDInfo ? DDFill2D(lpSD, x, y, w, h, dwColor) : false;
  // The link is followed before the back buffer is redirected, and both come before the clip,
  // which has to use the size of the surface that is really filled.
  DDFollowLink(&lpSD);
  DDRedirectBackBuffer(&lpSD);
  if (!DDHasSurface(lpSD) || !lpDevice) return false;
  DT* dt = lpSD->lpDT;
  if (!ClipToSurface(x, y, w, h, lpSD->nWidth, lpSD->nHeight)) return false;
  if (dt->bRenderTarget) {
    const DWORD transparent = lpSD == &g_BackBuffer ? lpDTCon->dwKeyColor : lpDTCon->dwTransmit_32;
    // This case comes before the batch test, so such a clear happens at once even while a fill
    // batch is open, ahead of the fills waiting in it.
    if (dt->bTransmit && dwColor == transparent) {
      // Clear writes the value exactly: the keyed texture becomes transparent.
      if (!DDBeginScene() || !DDSetRenderTarget(0, lpSD)) return false;
      ClearRect(x, y, w, h, dwColor);
      DDBackToRestTarget();
      return true;
    }
    if (g_FillBatch.bOpen) {
      // True here means queued: the pixels change at DDEndFillBatch, and the SD has to stay valid
      // until then.
      g_FillBatch.records.push_back(FillBatchRec{lpSD, x, y, w, h, dwColor});
      return true;
    }
    if (!DDBeginScene() || !DDSetRenderTarget(0, lpSD)) return false;
    // The colour comes from the texture factor, and SELECTARG2 ignores the texture for both colour
    // and alpha. A texture left bound by an earlier blit therefore does not show, and the quad's
    // empty source rectangle does not matter.
    lpDevice->SetRenderState(D3DRS::TextureFactor, dwColor);
    lpDevice->SetTextureStageState(0, D3DTSS::ColorOp, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS::ColorArg2, D3DTA_TFACTOR);
    lpDevice->SetTextureStageState(0, D3DTSS::AlphaOp, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS::AlphaArg2, D3DTA_TFACTOR);
    const D3DQuad q = QuadOf(x, y, w, h, 0, 0, 0, 0, dwColor);
    lpDevice->DrawQuads(&q, 1);
    DDBackToRestTarget();
    return true;
  }
  // No render target: the pixels themselves.
  SDLockGuard lock;
  if (!lock.Lock(lpSD)) return false;
  // The pitch counts pixels, not bytes, so it can be multiplied by the row and added to a typed
  // pointer.
  const int pitch = lock.m_nPitch;
  const int maxW = std::min(lpSD->nWidth, pitch);
  if (lock.m_nBpp == 16) {
    // The ARGB colour is packed once into the surface's own 16-bit format, then the same value is
    // written along each row.
    const uint16_t v = static_cast<uint16_t>(PackArgb(dt->lpSurface->Format(), dwColor));
    for (int yy = y; yy < y + h; ++yy) {
      RowFill16(reinterpret_cast<uint16_t*>(lock.m_pBits) + static_cast<size_t>(yy) * pitch + x,
                std::min(x + w, maxW) - x, v);
    }
  } else if (lock.m_nBpp == 32) {
    for (int yy = y; yy < y + h; ++yy) {
      RowFill32(reinterpret_cast<uint32_t*>(lock.m_pBits) + static_cast<size_t>(yy) * pitch + x,
                std::min(x + w, maxW) - x, dwColor);
    }
  }
  return true;
}

// Fill batches do not nest: a second call before the End drops the fills queued so far.
void DDBeginFillBatch() {
  if (!lpDTCon) return;
  g_FillBatch.bOpen = 1;
  g_FillBatch.records.clear();
}

void DDEndFillBatch() {
  FillBatch& b = g_FillBatch;
  if (lpDTCon && lpDevice && !b.records.empty()) {
    std::vector<D3DQuad> quads;
    DrawRuns(
        b.records, [](const FillBatchRec& a, const FillBatchRec& c) { return a.lpSD == c.lpSD; },
        [](const FillBatchRec& r) { return r.lpSD; },
        [&](size_t first, size_t end) {
          lpDevice->SetTextureStageState(0, D3DTSS::ColorOp, D3DTOP_SELECTARG2);
          // The fill colour is read from the vertices here, not from the texture factor, which
          // holds a single value for the whole draw call.
          lpDevice->SetTextureStageState(0, D3DTSS::ColorArg2, D3DTA_DIFFUSE);
          lpDevice->SetTextureStageState(0, D3DTSS::AlphaOp, D3DTOP_DISABLE);
          lpDevice->SetTexture(0, TextureOf(&g_WorkSD));
          quads.clear();
          for (size_t k = first; k < end; ++k) {
            const FillBatchRec& r = b.records[k];
            quads.push_back(QuadOf(r.x, r.y, r.w, r.h, 0, 0, r.w, r.h, r.dwColor));
          }
          lpDevice->DrawQuads(quads.data(), static_cast<int>(quads.size()));
        });
  }
  // The batch is emptied and closed even when nothing could be drawn, so fills go out directly
  // again afterwards.
  b.records.clear();
  b.bOpen = 0;
}

// Reads the mirror sizes from the linking SD itself, so it has to run before DDFollowLink replaces
// the pointer. An axis whose mirror size is 0 or less stays as it is.
void DDMirrorRect(SD* lpSrc, int* sx, int* sy, int* sw, int* sh) {
  if (!lpDTCon || !lpSrc || !lpSrc->lpLink) return;
  // Reflects a span inside its cell of m pixels and turns its direction round. With m = 64, start
  // 16 and length 16 become 48 and -16, which covers 47 down to 32. In the next cell, start 80
  // becomes 112. A span that is already negative comes out forward: 32 and -16 become 32 and 16.
  // Spans longer than m are left alone.
  auto mirror = [](int m, int* s, int* len) {
    if (m <= 0) return;
    if (*len == m) {
      *s += m;
      *len = -m;
    } else if (*len < m) {
      *s = *s + m - 2 * (*s % m);
      *len = -*len;
    }
  };
  mirror(lpSrc->nMirrorW, sx, sw);
  mirror(lpSrc->nMirrorH, sy, sh);
}

// Copies of equal size are clipped in whole pixels against both surfaces. Stretched or mirrored
// ones are clipped at the source and the destination is scaled to match; their destination edges
// are cut in 2-D mode but left alone in 3-D mode.
bool DDClipRect(SD* lpDst, int* dx, int* dy, int* dw, int* dh, SD* lpSrc, int* sx, int* sy, int* sw, int* sh) {
  if (!lpDst || !lpSrc || *dw <= 0 || *dh <= 0 || *sw == 0 || *sh == 0) return false;
  if (*sw == *dw && *sh == *dh) {
    // The source edges first; a source rectangle that starts outside keeps
    // its destination position.
    int l = *sx, t = *sy, r = *sx + *sw, b = *sy + *sh;
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, lpSrc->nWidth);
    b = std::min(b, lpSrc->nHeight);
    int w = r - l, h = b - t;
    // Then both destination edges, each on its own.
    if (*dx < 0) {
      // What is cut off the left of the destination is skipped in the source as well. With dx =
      // -10, w = 32 and a source start of 0, the copy starts at source column 10, is 22 wide and
      // lands at 0.
      l -= *dx;
      w += *dx;
      *dx = 0;
    }
    if (*dx + w > lpDst->nWidth) w = lpDst->nWidth - *dx;
    if (*dy < 0) {
      t -= *dy;
      h += *dy;
      *dy = 0;
    }
    if (*dy + h > lpDst->nHeight) h = lpDst->nHeight - *dy;
    // The caller's values are written after this test. The stretched path below changes them as it
    // goes, so after a false result they must not be used.
    if (w <= 0 || h <= 0) return false;
    *sx = l;
    *sy = t;
    *sw = *dw = w;
    *sh = *dh = h;
    return true;
  }
  const bool d3d = lpDTCon != nullptr;
  // The requested source size is kept because the clip overwrites it, and both the scaling and the
  // sign test below need it.
  const int reqW = *sw, reqH = *sh;
  auto clipEdges = [&](int* s, int* len, int limit) {
    int a = *s, b = *s + *len;
    const bool back = *len < 0;
    if (back && d3d) std::swap(a, b);
    a = std::clamp(a, 0, limit);
    b = std::clamp(b, 0, limit);
    if (back && d3d) std::swap(a, b);
    *s = a;
    *len = b - a;
  };
  clipEdges(sx, sw, lpSrc->nWidth);
  clipEdges(sy, sh, lpSrc->nHeight);
  // The destination shrinks in proportion to what the source lost. If 16 of 32 source columns
  // remain, a destination 64 wide becomes 32. For a mirrored span both source widths are negative,
  // so the quotient is positive.
  double nw = static_cast<double>(*dw) * *sw / reqW;
  double nh = static_cast<double>(*dh) * *sh / reqH;
  *dw = static_cast<int>(d3d ? std::fabs(nw) : nw);
  *dh = static_cast<int>(d3d ? std::fabs(nh) : nh);
  if (!d3d) {
    auto clipDst = [&](int* d, int* dl, int* s, int* sl, int limit) -> bool {
      if (*dl <= 0) return false;
      if (*d < 0) {
        if (*d + *dl < 0) return false;
        // The part cut off the destination is converted to source pixels. With d = -8, dl = 32, s
        // = 0 and sl = 16, a quarter is lost: s becomes 4, sl 12, dl 24 and d 0.
        const int ns = static_cast<int>(*s + (static_cast<double>(-*d) / *dl) * *sl);
        *sl -= ns - *s;
        *s = ns;
        *dl += *d;
        *d = 0;
      }
      if (*d + *dl > limit) {
        if (*d >= limit) return false;
        *sl = static_cast<int>(static_cast<double>(limit - *d) / *dl * *sl);
        *dl = limit - *d;
      }
      return true;
    };
    if (!clipDst(dx, dw, sx, sw, lpDst->nWidth) || !clipDst(dy, dh, sy, sh, lpDst->nHeight)) return false;
  }
  // A source rectangle wholly outside its surface has both edges clamped to the same value, and
  // the zero length is refused here.
  const bool keepSigns = (*sw > 0) == (reqW > 0) && (*sh > 0) == (reqH > 0) && *sw != 0 && *sh != 0;
  return keepSigns && *dw > 0 && *dh > 0;
}

bool DDBltFast(SD* lpDst, int x, int y, int w, int h, SD* lpSrc, int sx, int sy, DWORD dwFlags) {
  // In 3-D mode there is no separate fast path. The source size equals the destination size, and
  // linked sources still get their mirroring in DDBlt.
  if (lpDTCon) return DDBlt(lpDst, x, y, w, h, lpSrc, sx, sy, w, h, dwFlags);
  if (!DDInfo || !DDHasSurface(lpDst) || !DDHasSurface(lpSrc)) return false;
  int sw = w, sh = h;
  if (!DDClipRect(lpDst, &x, &y, &w, &h, lpSrc, &sx, &sy, &sw, &sh)) return false;
  RECT r{sx, sy, sx + sw, sy + sh};
  const DWORD f = ((dwFlags & 1) ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY) | DDBLTFAST_WAIT;
  return lpDst->lpDDRec->lpSurface->BltFast(x, y, lpSrc->lpDDRec->lpSurface, &r, f) == DD_OK;
}

bool DDBlt(SD* lpDst, int dx, int dy, int dw, int dh, SD* lpSrc, int sx, int sy, int sw, int sh, DWORD dwFlags) {
  if (!lpDst || !lpSrc) return false;
  if (!lpDTCon) {
    if (!DDInfo || !DDHasSurface(lpDst) || !DDHasSurface(lpSrc)) return false;
    if (!DDClipRect(lpDst, &dx, &dy, &dw, &dh, lpSrc, &sx, &sy, &sw, &sh)) return false;
    RECT d{dx, dy, dx + dw, dy + dh};
    RECT s{sx, sy, sx + sw, sy + sh};
    const DWORD f = ((dwFlags & 1) ? DDBLT_KEYSRC : 0) | DDBLT_WAIT;
    return lpDst->lpDDRec->lpSurface->Blt(&d, lpSrc->lpDDRec->lpSurface, &s, f, nullptr) == DD_OK;
  }
  if (!lpDevice) return false;
  // Mirroring needs the unresolved source, because the link and the mirror sizes are read from it;
  // the next lines replace the pointer.
  DDMirrorRect(lpSrc, &sx, &sy, &sw, &sh);
  DDFollowLink(&lpDst);
  DDFollowLink(&lpSrc);
  // While bVirCopy is set, both surface arguments are overridden to bring the virtual back buffer
  // onto the real one. The redirect is left out in this case, since it would turn the target back
  // into the virtual buffer.
  if (lpDTCon->bVirCopy) {
    lpDst = &g_BackBuffer;
    lpSrc = &g_VirBackBuffer;
  } else {
    DDRedirectBackBuffer(&lpDst);
    DDRedirectBackBuffer(&lpSrc);
  }
  if (!DDHasSurface(lpDst) || !DDHasSurface(lpSrc)) return false;
  DT* d = lpDst->lpDT;
  DT* s = lpSrc->lpDT;
  if (!(d->bRenderTarget && s->nMemoryType != DTMEMORYTYPE_SYSTEM)) {
    // The unclipped rectangle is passed on, because CpuBlt tests each pixel itself.
    return CpuBlt(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
  }
  if (!s->lpTexture) return false;
  if (!DDClipRect(lpDst, &dx, &dy, &dw, &dh, lpSrc, &sx, &sy, &sw, &sh)) return false;
  if (g_SpriteBatch.bOpen) {
    // True here means queued. The source is read at DDEndSpriteBatch, so it has to stay alive and
    // keep its picture until then.
    QueueSprite(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
    return true;
  }
  if (!DDBeginScene() || !DDSetRenderTarget(0, lpDst)) return false;
  // The clear uses the clipped rectangle and must come before the quad, or it would wipe out what
  // was just drawn.
  if (dwFlags == 0 && s->bTransmit) ClearRect(dx, dy, dw, dh, PreClearColor(lpDst));
  SetBlitStages(lpDTCon->dwColorOp, lpDTCon->dwAlphaOp);
  lpDevice->SetTexture(0, s->lpTexture);
  const D3DQuad q = QuadOf(dx, dy, dw, dh, sx, sy, sw, sh, lpDTCon->dwVertexColor);
  lpDevice->DrawQuads(&q, 1);
  DDBackToRestTarget();
  return true;
}

// The outermost call decides about sorting; bSort of a nested call is ignored.
void DDBeginSpriteBatch(int bSort) {
  if (!lpDTCon) return;
  SpriteBatch& b = g_SpriteBatch;
  if (b.bOpen) {
    // A nested pair joins the open batch, so nothing queued is lost.
    ++b.nDepth;
    return;
  }
  b.bOpen = 1;
  b.nDepth = 1;
  b.bSort = bSort;
  b.records.clear();
  b.priorities.clear();
  b.nCount = 0;
}

void DDEndSpriteBatch() {
  SpriteBatch& b = g_SpriteBatch;
  // An inner End just leaves its level, and the queued blits wait for the outermost one.
  if (b.bOpen && b.nDepth > 1) {
    --b.nDepth;
    return;
  }
  if (lpDTCon && lpDevice && b.bOpen && !b.records.empty()) {
    if (b.bSort) {
      // The sort is stable, so records of equal order keep the sequence in which they were queued.
      std::stable_sort(b.records.begin(), b.records.end(),
                       [](const SpriteBatchRec& a, const SpriteBatchRec& c) { return a.nOrder < c.nOrder; });
    }
    std::vector<D3DQuad> quads;
    quads.reserve(b.records.size());
    DrawRuns(
        b.records, SameRun, [](const SpriteBatchRec& r) { return r.lpDst; },
        [&](size_t first, size_t end) {
          const SpriteBatchRec& head = b.records[first];
          // The run shares its flags and source, so the first record answers for all. The clears
          // for the whole run come first, because its quads go out in a single call afterwards.
          if (head.dwFlags == 0 && head.lpSrc->lpDT && head.lpSrc->lpDT->bTransmit) {
            for (size_t k = first; k < end; ++k) {
              const SpriteBatchRec& r = b.records[k];
              ClearRect(r.dx, r.dy, r.dw, r.dh, PreClearColor(head.lpDst));
            }
          }
          SetBlitStages(head.dwColorOp, head.dwAlphaOp);
          lpDevice->SetTexture(0, TextureOf(head.lpSrc));
          quads.clear();
          for (size_t k = first; k < end; ++k) {
            const SpriteBatchRec& r = b.records[k];
            quads.push_back(QuadOf(r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, r.dwVertexColor));
          }
          // The texture is looked up again because the blit was checked when it was queued, not
          // now. Without one, the run is skipped.
          if (TextureOf(head.lpSrc)) lpDevice->DrawQuads(quads.data(), static_cast<int>(quads.size()));
        });
  }
  // The reset also happens when there was nothing to draw, so the next Begin opens a fresh batch.
  b.records.clear();
  b.priorities.clear();
  b.nCount = 0;
  b.nDepth = 0;
  b.bOpen = 0;
}

void DDDrawBitmapText(SD* lpDst, int x, int y, int nCellW, int nCellH, SD* lpSheet, const char* szText) {
  if (!szText) return;
  // The glyphs share one sheet and one target, so in 3-D mode they can go out as a single run. If
  // the caller has a batch open, the text joins it and appears when that batch ends.
  DDBeginSpriteBatch(0);
  int offset = 0;
  // Bytes are read as unsigned, since codes from 0x80 up would otherwise turn negative and miss
  // the katakana ranges.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szText); *p; ++p) {
    const int c = *p;
    if (c == '\n') {
      offset = 0;
      y += nCellH;
      continue;
    }
    // The high nibble is the row and the low one the column: 'A' (0x41) is row 4, column 1. The
    // ranges below are moved to other rows with the column unchanged, so 0xB1 goes from row 11 to
    // row 1 and 0xC0 from row 12 to row 8.
    int row = c >> 4;
    const int col = c & 15;
    if (c >= 0xA6 && c <= 0xBF) {
      row -= 10;
    } else if (c >= 0xC0 && c <= 0xDD) {
      row -= 4;
    }
    DDBltFast(lpDst, x + offset, y, nCellW, nCellH, lpSheet, col * nCellW, row * nCellH, 1);
    offset += nCellW;
    // The wrap measures the line's own length and not the screen position. At a width of 640 with
    // cells 8 wide, a line breaks after 80 characters whatever x is, and the next one starts at x
    // again.
    if (offset >= g_DDConfig.nWidth) {
      offset = 0;
      y += nCellH;
    }
  }
  DDEndSpriteBatch();
}

void DDPrintf(SD* lpDst, int x, int y, int nCellW, int nCellH, SD* lpSheet, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  // Longer output is cut to 255 characters and still ends in a zero.
  std::vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  DDDrawBitmapText(lpDst, x, y, nCellW, nCellH, lpSheet, buf);
}
