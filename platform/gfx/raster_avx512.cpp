// The AVX-512 (F and BW) builds of the pixel kernels: masked loads and stores
// for the last, partial step of each row (nothing beyond a row is touched),
// 16-bit lanes for byte blends, in-register table lookups for the 16-bit
// channel maps, and prefetches for the streams that do not stay in the
// caches.
#include "platform/gfx/raster_kernels.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 headers build the unmasked forms from the masked ones
// with an undefined pass-through operand, which this warning takes for a
// value used uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "platform/gfx/raster_loops.h"

#define VT_AVX512 __attribute__((target("avx512f,avx512bw")))
#define VT_AVX512_INLINE VT_AVX512 static inline __attribute__((always_inline))

namespace {

using namespace raster_loops;

// Lane masks of a step of n lanes or fewer: its first n lanes.
VT_AVX512_INLINE __mmask16 First16(int n) { return n >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << n) - 1); }
VT_AVX512_INLINE __mmask32 First32(int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }
VT_AVX512_INLINE __mmask64 First64(int n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }

// A sprite's rows lie a screen row apart, too far for the processor to guess
// the next: ask for every row's first and last line at once, so that rows
// missing in the cache arrive together. It pays whenever the target has left
// the cache, as a back buffer does beside the other frame-sized buffers (the
// presenter's copy, the fades' snapshot).
template <typename T>
VT_AVX512_INLINE void PrefetchRows(const T* d, int dPitch, int w, int h) {
  if (w <= 0) return;
  for (int y = 0; y < h; ++y) {
    const T* row = d + static_cast<size_t>(y) * dPitch;
    _mm_prefetch(reinterpret_cast<const char*>(row), _MM_HINT_ET0);
    _mm_prefetch(reinterpret_cast<const char*>(row + w - 1), _MM_HINT_ET0);
  }
}

VT_AVX512 void CopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                           uint32_t mask) {
  PrefetchRows(d, dPitch, w, h);
  const __m512i k = _mm512_set1_epi32(static_cast<int>(key)), m = _mm512_set1_epi32(static_cast<int>(mask));
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 16) {
      const __mmask16 in = First16(w - i);
      const __m512i v = _mm512_maskz_loadu_epi32(in, sr + i);
      _mm512_mask_storeu_epi32(dr + i, _mm512_mask_cmpneq_epi32_mask(in, _mm512_and_si512(v, m), k), v);
    }
  }
}

VT_AVX512 void CopyKeyed16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key) {
  const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 32) {
      const __mmask32 in = First32(w - i);
      const __m512i v = _mm512_maskz_loadu_epi16(in, sr + i);
      _mm512_mask_storeu_epi16(dr + i, _mm512_mask_cmpneq_epi16_mask(in, v, k), v);
    }
  }
}

VT_AVX512 void CopyKeyed8(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key) {
  // Rows of one 256-bit register or less (sprites, map chips) go faster in
  // the AVX2 build than through byte masks of 64 lanes.
  if (w <= 32) return kAvx2Kernels.copyKeyed8(d, dPitch, s, sPitch, w, h, key);
  const __m512i k = _mm512_set1_epi8(static_cast<char>(key));
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint8_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 64) {
      const __mmask64 in = First64(w - i);
      const __m512i v = _mm512_maskz_loadu_epi8(in, sr + i);
      _mm512_mask_storeu_epi8(dr + i, _mm512_mask_cmpneq_epi8_mask(in, v, k), v);
    }
  }
}

VT_AVX512 bool CopyOpaque32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h) {
  const __m512i full = _mm512_set1_epi32(255), low = _mm512_set1_epi32(0xFE), one = _mm512_set1_epi32(1);
  __m512i partial = _mm512_setzero_si512();
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 16) {
      const __mmask16 in = First16(w - i);
      const __m512i v = _mm512_maskz_loadu_epi32(in, sr + i);
      const __m512i a = _mm512_srli_epi32(v, 24);
      _mm512_mask_storeu_epi32(dr + i, _mm512_mask_cmpeq_epi32_mask(in, a, full), v);
      // (a + 1) & 0xFE is 0 for alpha 0 and 255 only (and for lanes not loaded).
      partial = _mm512_or_si512(partial, _mm512_and_si512(_mm512_add_epi32(a, one), low));
    }
  }
  return _mm512_test_epi32_mask(partial, partial) != 0;
}

// The R5G6B5 green field of each 5-bit green level, for the copy with
// conversion.
struct Green6Table {
  uint16_t v[32];
  Green6Table() {
    for (uint32_t g = 0; g < 32; ++g) v[g] = static_cast<uint16_t>(To565(g << 5) & 0x07E0u);
  }
};

VT_AVX512 void CopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565) {
  static const Green6Table green6;
  const __m512i alpha = _mm512_set1_epi16(static_cast<short>(0x8000));
  const __m512i red = _mm512_set1_epi16(0x7C00), blue = _mm512_set1_epi16(31);
  const __m512i greens = _mm512_loadu_si512(green6.v);
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 32) {
      const __mmask32 in = First32(w - i);
      __m512i v = _mm512_maskz_loadu_epi16(in, sr + i);
      const __mmask32 opaque = _mm512_mask_test_epi16_mask(in, v, alpha);
      if (to565) {
        // Red moves up one bit, green (the 5 bits above blue are the index)
        // comes from the table, blue stays.
        const __m512i g = _mm512_permutexvar_epi16(_mm512_srli_epi16(v, 5), greens);
        v = _mm512_ternarylogic_epi32(_mm512_slli_epi16(_mm512_and_si512(v, red), 1), g, _mm512_and_si512(v, blue),
                                      0xFE);
      }
      _mm512_mask_storeu_epi16(dr + i, opaque, v);
    }
  }
}

VT_AVX512 void Fill32(uint32_t* d, int n, uint32_t v) {
  const __m512i x = _mm512_set1_epi32(static_cast<int>(v));
  for (int i = 0; i < n; i += 16) _mm512_mask_storeu_epi32(d + i, First16(n - i), x);
}

VT_AVX512 void Fill16(uint16_t* d, int n, uint16_t v) {
  const __m512i x = _mm512_set1_epi16(static_cast<short>(v));
  for (int i = 0; i < n; i += 32) _mm512_mask_storeu_epi16(d + i, First32(n - i), x);
}

VT_AVX512 void Fill8(uint8_t* d, int n, uint8_t v) {
  const __m512i x = _mm512_set1_epi8(static_cast<char>(v));
  for (int i = 0; i < n; i += 64) _mm512_mask_storeu_epi8(d + i, First64(n - i), x);
}

// The constants of one blend of a colour with alpha a.
struct BlendConstants {
  __m512i ia, iaHigh, addLow, addHigh, low, high, m257;
};

VT_AVX512_INLINE BlendConstants MakeBlendConstants(uint32_t argb, uint32_t a) {
  BlendConstants k;
  k.ia = _mm512_set1_epi16(static_cast<short>(255 - a));
  k.iaHigh = _mm512_set1_epi16(static_cast<short>((255 - a) << 8));
  uint32_t add[4];
  for (int c = 0; c < 4; ++c) add[c] = ((argb >> (8 * c)) & 0xFF) * a + 128;
  k.addLow = _mm512_set1_epi32(static_cast<int>(add[2] << 16 | add[0]));
  k.addHigh = _mm512_set1_epi32(static_cast<int>(add[3] << 16 | add[1]));
  k.low = _mm512_set1_epi16(0xFF);
  k.high = _mm512_set1_epi16(static_cast<short>(0xFF00));
  k.m257 = _mm512_set1_epi16(257);
  return k;
}

// Each 16-bit lane holds one byte: the low bytes (blue, red) and, left in
// place, the high bytes (green, alpha) of the pixels in turn. x = d * (255 -
// a) + c * a + 128 <= 65153, and x - 128 divided by 255 and rounded is (x +
// (x >> 8)) >> 8, which is (x * 257) >> 16.
VT_AVX512_INLINE __m512i Blend16Pixels(const BlendConstants& k, __m512i v) {
  const __m512i xl = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(v, k.low), k.ia), k.addLow);
  // (d << 8) * ((255 - a) << 8) >> 16 is d * (255 - a).
  const __m512i xh = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(v, k.high), k.iaHigh), k.addHigh);
  const __m512i l = _mm512_mulhi_epu16(xl, k.m257);
  const __m512i h = _mm512_add_epi16(xh, _mm512_srli_epi16(xh, 8));  // the result in the high byte
  return _mm512_ternarylogic_epi32(l, h, k.high, 0xF8);              // l | (h & high)
}

VT_AVX512 void BlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a) {
  const BlendConstants k = MakeBlendConstants(argb, a);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = d + static_cast<size_t>(y) * dPitch;
    int i = 0;
    // Two registers a step keep the multipliers busy; the rest one at a time.
    for (; i + 32 <= w; i += 32) {
      const __m512i v0 = _mm512_loadu_si512(row + i), v1 = _mm512_loadu_si512(row + i + 16);
      _mm512_storeu_si512(row + i, Blend16Pixels(k, v0));
      _mm512_storeu_si512(row + i + 16, Blend16Pixels(k, v1));
    }
    for (; i < w; i += 16) {
      const __mmask16 in = First16(w - i);
      _mm512_mask_storeu_epi32(row + i, in, Blend16Pixels(k, _mm512_maskz_loadu_epi32(in, row + i)));
    }
  }
}

constexpr int kAhead = 1024;  // pixels

VT_AVX512 void TowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f,
                             uint32_t r, uint32_t g, uint32_t b) {
  // Bytes in 16-bit lanes as above: s * f + c * (256 - f) <= 255 * 256. Byte
  // 3 is not stored, so d keeps its own.
  const __mmask64 colour = 0x7777777777777777ull;  // bytes 0..2 of each pixel
  if (f >= 256) {
    for (int y = 0; y < h; ++y) {
      uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
      const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
      for (int i = 0; i < w; i += 16) {
        _mm512_mask_storeu_epi8(dr + i, colour & First64(4 * (w - i)),
                                _mm512_maskz_loadu_epi32(First16(w - i), sr + i));
      }
    }
    return;
  }
  const uint32_t inv = 256 - f;
  const __m512i mulLow = _mm512_set1_epi16(static_cast<short>(f));
  const __m512i mulHigh = _mm512_set1_epi32(static_cast<int>(f << 8));  // green lanes only
  const __m512i addLow = _mm512_set1_epi32(static_cast<int>((r * inv) << 16 | (b * inv)));
  const __m512i addHigh = _mm512_set1_epi32(static_cast<int>(g * inv));
  const __m512i low = _mm512_set1_epi16(0xFF), high = _mm512_set1_epi16(static_cast<short>(0xFF00));
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 16) {
      // Two streams of a whole screen each do not stay in the caches: ask
      // for both well ahead (a prefetch past the end is harmless).
      _mm_prefetch(reinterpret_cast<const char*>(sr + i + kAhead), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(dr + i + kAhead), _MM_HINT_ET0);
      const __mmask16 in = First16(w - i);
      const __m512i v = _mm512_maskz_loadu_epi32(in, sr + i);
      const __m512i l =
          _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(v, low), mulLow), addLow), 8);
      const __m512i hb = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(v, high), mulHigh), addHigh);
      _mm512_mask_storeu_epi8(dr + i, colour & First64(4 * (w - i)), _mm512_ternarylogic_epi32(l, hb, high, 0xF8));
    }
  }
}

// Three channel tables of 16-bit entries in registers (ChannelTables).
struct Tables16 {
  __m512i hiA, hiB, midA, midB, lo;
  __m128i hiShift;
};

VT_AVX512_INLINE Tables16 LoadTables16(const uint16_t* hi, const uint16_t* mid, const uint16_t* lo, int hiShift) {
  return Tables16{_mm512_loadu_si512(hi),       _mm512_loadu_si512(hi + 32), _mm512_loadu_si512(mid),
                  _mm512_loadu_si512(mid + 32), _mm512_loadu_si512(lo),      _mm_cvtsi32_si128(hiShift)};
}

// The tables' result for 32 pixels. The lookups read the low 6 (two
// registers) or 5 bits of each index; a table of 64 whose upper half
// repeats the lower takes the cheaper lookup of one register.
template <bool HiWide, bool MidWide>
VT_AVX512_INLINE __m512i Lookup(const Tables16& t, __m512i v) {
  const __m512i hv = _mm512_srl_epi16(v, t.hiShift), mv = _mm512_srli_epi16(v, 5);
  const __m512i a = HiWide ? _mm512_permutex2var_epi16(t.hiA, hv, t.hiB) : _mm512_permutexvar_epi16(hv, t.hiA);
  const __m512i b = MidWide ? _mm512_permutex2var_epi16(t.midA, mv, t.midB) : _mm512_permutexvar_epi16(mv, t.midA);
  return _mm512_ternarylogic_epi32(a, b, _mm512_permutexvar_epi16(v, t.lo), 0xFE);
}

template <bool HiWide, bool MidWide>
VT_AVX512 void Map16Rect(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h,
                         const ChannelMap16& map) {
  const Tables16 t = LoadTables16(map.hi, map.mid, map.lo, map.hiShift);
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 32) {
      const __mmask32 in = First32(w - i);
      _mm512_mask_storeu_epi16(dr + i, in, Lookup<HiWide, MidWide>(t, _mm512_maskz_loadu_epi16(in, sr + i)));
    }
  }
}

bool Repeats(const uint16_t* table64) {
  for (int i = 0; i < 32; ++i) {
    if (table64[i] != table64[i + 32]) return false;
  }
  return true;
}

VT_AVX512 void Map16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map) {
  const bool hiWide = !Repeats(map.hi), midWide = !Repeats(map.mid);
  if (hiWide) {
    midWide ? Map16Rect<true, true>(d, dPitch, s, sPitch, w, h, map)
            : Map16Rect<true, false>(d, dPitch, s, sPitch, w, h, map);
  } else {
    midWide ? Map16Rect<false, true>(d, dPitch, s, sPitch, w, h, map)
            : Map16Rect<false, false>(d, dPitch, s, sPitch, w, h, map);
  }
}

VT_AVX512 void Widen16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h,
                       const ChannelWiden16& map) {
  // The low and the high halves of the results are looked up apart, in
  // 16-bit lanes, then interleaved into pixels.
  uint16_t tables[2][3][64];
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 64; ++i) {
      tables[k][0][i] = static_cast<uint16_t>(map.hi[i] >> (16 * k));
      tables[k][1][i] = static_cast<uint16_t>(map.mid[i] >> (16 * k));
      tables[k][2][i] = static_cast<uint16_t>(i < 32 ? map.lo[i] >> (16 * k) : 0);
    }
  }
  const Tables16 low = LoadTables16(tables[0][0], tables[0][1], tables[0][2], map.hiShift);
  const Tables16 high = LoadTables16(tables[1][0], tables[1][1], tables[1][2], map.hiShift);
  // Word 2j of the first 16 pixels is low half j, word 2j + 1 high half j
  // (index 32 + j); the second 16 pixels take halves 16..31.
  uint16_t order[2][32];
  for (int j = 0; j < 32; ++j) {
    order[0][j] = static_cast<uint16_t>((j & 1) * 32 + j / 2);
    order[1][j] = static_cast<uint16_t>((j & 1) * 32 + 16 + j / 2);
  }
  const __m512i first = _mm512_loadu_si512(order[0]), second = _mm512_loadu_si512(order[1]);
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 32) {
      const __mmask32 in = First32(w - i);
      const __m512i v = _mm512_maskz_loadu_epi16(in, sr + i);
      const __m512i l = Lookup<true, true>(low, v), hv = Lookup<true, true>(high, v);
      _mm512_mask_storeu_epi32(dr + i, static_cast<__mmask16>(in), _mm512_permutex2var_epi16(l, first, hv));
      _mm512_mask_storeu_epi32(dr + i + 16, static_cast<__mmask16>(in >> 16), _mm512_permutex2var_epi16(l, second, hv));
    }
  }
}

// One table read per pixel: the processor's gathers read no faster.
VT_AVX512 void Palette8(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, const uint32_t* palette) {
  for (int y = 0; y < h; ++y)
    PaletteRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, palette);
}

VT_AVX512 void And32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask) {
  const __m512i m = _mm512_set1_epi32(static_cast<int>(mask));
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 16) {
      const __mmask16 in = First16(w - i);
      _mm512_mask_storeu_epi32(dr + i, in, _mm512_and_si512(_mm512_maskz_loadu_epi32(in, sr + i), m));
    }
  }
}

}  // namespace

const RasterKernels kAvx512Kernels = {
    .copyKeyed32 = CopyKeyed32,
    .copyKeyed16 = CopyKeyed16,
    .copyKeyed8 = CopyKeyed8,
    .copyOpaque32 = CopyOpaque32,
    .copyAlpha16 = CopyAlpha16,
    .fill32 = Fill32,
    .fill16 = Fill16,
    .fill8 = Fill8,
    .blendConst32 = BlendConst32,
    .map16 = Map16,
    .widen16 = Widen16,
    .palette8 = Palette8,
    .and32 = And32,
    .towardColor32 = TowardColor32,
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
