#include "platform/gfx/raster_avx512.h"

#if defined(__x86_64__)

#include <immintrin.h>

#define VT_AVX512 __attribute__((target("avx512f,avx512bw")))

bool Avx512Available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

namespace {

// Lane masks of the last, partial step of a row: its first n lanes.
VT_AVX512 inline __mmask16 First16(int n) { return n >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << n) - 1); }
VT_AVX512 inline __mmask32 First32(int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }
VT_AVX512 inline __mmask64 First64(int n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }

// Each row in steps of one register; the last step loads and stores only
// the lanes inside the row, so nothing beyond it is touched.
VT_AVX512 void KeyedRow32(uint32_t* d, const uint32_t* s, int n, __m512i key, __m512i mask) {
  for (int i = 0; i < n; i += 16) {
    const __mmask16 in = First16(n - i);
    const __m512i v = _mm512_maskz_loadu_epi32(in, s + i);
    _mm512_mask_storeu_epi32(d + i, _mm512_mask_cmpneq_epi32_mask(in, _mm512_and_si512(v, mask), key), v);
  }
}

// A sprite's rows lie a screen row apart, too far for the processor to guess
// the next: ask for every row's first and last line at once, so that rows
// missing in the cache arrive together. It pays for 32-bit screens, whose
// back buffer does not stay in the cache beside the other frame-sized
// buffers; 8- and 16-bit rows are found there.
VT_AVX512 void PrefetchRows(const uint32_t* d, int dPitch, int w, int h) {
  if (w <= 0) return;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = d + static_cast<size_t>(y) * dPitch;
    _mm_prefetch(reinterpret_cast<const char*>(row), _MM_HINT_ET0);
    _mm_prefetch(reinterpret_cast<const char*>(row + w - 1), _MM_HINT_ET0);
  }
}

}  // namespace

namespace avx512 {

VT_AVX512 void RectCopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                               uint32_t mask) {
  PrefetchRows(d, dPitch, w, h);
  const __m512i k = _mm512_set1_epi32(static_cast<int>(key)), m = _mm512_set1_epi32(static_cast<int>(mask));
  for (int y = 0; y < h; ++y) KeyedRow32(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, k, m);
}

VT_AVX512 void RectCopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h,
                               const uint16_t* green6) {
  const __m512i alpha = _mm512_set1_epi16(static_cast<short>(0x8000));
  const __m512i red = _mm512_set1_epi16(0x7C00), blue = _mm512_set1_epi16(31);
  const __m512i greens = green6 ? _mm512_loadu_si512(green6) : _mm512_setzero_si512();
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; i += 32) {
      const __mmask32 in = First32(w - i);
      __m512i v = _mm512_maskz_loadu_epi16(in, sr + i);
      const __mmask32 opaque = _mm512_mask_test_epi16_mask(in, v, alpha);
      if (green6) {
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

namespace {

// The constants of one blend of a colour with alpha a.
struct BlendConstants {
  __m512i ia, iaHigh, addLow, addHigh, low, high, m257;
};

VT_AVX512 BlendConstants MakeBlendConstants(uint32_t argb, uint32_t a) {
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
VT_AVX512 inline __m512i Blend16Pixels(const BlendConstants& k, __m512i v) {
  const __m512i xl = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(v, k.low), k.ia), k.addLow);
  // (d << 8) * ((255 - a) << 8) >> 16 is d * (255 - a).
  const __m512i xh = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(v, k.high), k.iaHigh), k.addHigh);
  const __m512i l = _mm512_mulhi_epu16(xl, k.m257);
  const __m512i h = _mm512_add_epi16(xh, _mm512_srli_epi16(xh, 8));  // the result in the high byte
  return _mm512_ternarylogic_epi32(l, h, k.high, 0xF8);               // l | (h & high)
}

}  // namespace

VT_AVX512 void RectBlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a) {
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

VT_AVX512 void RectTowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f,
                                 uint32_t r, uint32_t g, uint32_t b) {
  // Bytes in 16-bit lanes as above: s * f + c * (256 - f) <= 255 * 256. Byte
  // 3 is not stored, so d keeps its own.
  const __mmask64 colour = 0x7777777777777777ull;  // bytes 0..2 of each pixel
  if (f >= 256) {
    for (int y = 0; y < h; ++y) {
      uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
      const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
      for (int i = 0; i < w; i += 16) {
        _mm512_mask_storeu_epi8(dr + i, colour & First64(4 * (w - i)), _mm512_maskz_loadu_epi32(First16(w - i), sr + i));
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

namespace {

// Three channel tables of 16-bit entries in registers (ChannelTables).
struct Tables16 {
  __m512i hiA, hiB, midA, midB, lo;
  __m128i hiShift;
};

VT_AVX512 Tables16 LoadTables16(const uint16_t* hi, const uint16_t* mid, const uint16_t* lo, int hiShift) {
  return Tables16{_mm512_loadu_si512(hi), _mm512_loadu_si512(hi + 32), _mm512_loadu_si512(mid),
                  _mm512_loadu_si512(mid + 32), _mm512_loadu_si512(lo), _mm_cvtsi32_si128(hiShift)};
}

// The tables' result for 32 pixels. The lookups read the low 6 (two
// registers) or 5 bits of each index; a table of 64 whose upper half
// repeats the lower takes the cheaper lookup of one register.
template <bool HiWide, bool MidWide>
VT_AVX512 inline __m512i Lookup(const Tables16& t, __m512i v) {
  const __m512i hv = _mm512_srl_epi16(v, t.hiShift), mv = _mm512_srli_epi16(v, 5);
  const __m512i a = HiWide ? _mm512_permutex2var_epi16(t.hiA, hv, t.hiB) : _mm512_permutexvar_epi16(hv, t.hiA);
  const __m512i b = MidWide ? _mm512_permutex2var_epi16(t.midA, mv, t.midB) : _mm512_permutexvar_epi16(mv, t.midA);
  return _mm512_ternarylogic_epi32(a, b, _mm512_permutexvar_epi16(v, t.lo), 0xFE);
}

template <bool HiWide, bool MidWide>
VT_AVX512 void Map16Rect(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map) {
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

}  // namespace

VT_AVX512 void RectMap16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map) {
  const bool hiWide = !Repeats(map.hi), midWide = !Repeats(map.mid);
  if (hiWide) {
    midWide ? Map16Rect<true, true>(d, dPitch, s, sPitch, w, h, map) : Map16Rect<true, false>(d, dPitch, s, sPitch, w, h, map);
  } else {
    midWide ? Map16Rect<false, true>(d, dPitch, s, sPitch, w, h, map)
            : Map16Rect<false, false>(d, dPitch, s, sPitch, w, h, map);
  }
}

VT_AVX512 void RectWiden16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h,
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

}  // namespace avx512

#else

bool Avx512Available() { return false; }

#endif
