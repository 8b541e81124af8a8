// The AVX2 builds of the pixel kernels. A row narrower than one register runs
// the plain loop; a wider one runs in whole registers, and its last, partial
// step is a whole register ending at the row's end, computed from the row as
// it was before the others were stored and stored last, so that the pixels
// it shares with the step before come out the same and nothing beyond the
// row is touched.
#include "platform/gfx/raster_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "platform/gfx/raster_loops.h"

#define VT_AVX2 __attribute__((target("avx2")))
#define VT_AVX2_INLINE VT_AVX2 static inline __attribute__((always_inline))

namespace {

using namespace raster_loops;

VT_AVX2_INLINE __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
VT_AVX2_INLINE void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
VT_AVX2_INLINE __m256i Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
VT_AVX2_INLINE __m256i Set16(uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }

// See the AVX-512 build: the rows of a sprite on a 32-bit screen are asked
// for at once.
template <typename T>
VT_AVX2_INLINE void PrefetchRows(const T* d, int dPitch, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const T* row = d + static_cast<size_t>(y) * dPitch;
    _mm_prefetch(reinterpret_cast<const char*>(row), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + w - 1), _MM_HINT_T0);
  }
}

// ---- keyed and alpha copies: d = s where s passes, else d ----

VT_AVX2_INLINE __m256i Keyed32(const uint32_t* d, const uint32_t* s, __m256i key, __m256i mask) {
  const __m256i v = Load(s);
  return _mm256_blendv_epi8(v, Load(d), _mm256_cmpeq_epi32(_mm256_and_si256(v, mask), key));
}

VT_AVX2 void CopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                         uint32_t mask) {
  if (w < 8) {
    for (int y = 0; y < h; ++y)
      KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, mask);
    return;
  }
  PrefetchRows(d, dPitch, w, h);
  const __m256i k = Set32(key), m = Set32(mask);
  const int last = w - 8;
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m256i tail = Keyed32(dr + last, sr + last, k, m);
    for (int i = 0; i < last; i += 8) Store(dr + i, Keyed32(dr + i, sr + i, k, m));
    Store(dr + last, tail);
  }
}

VT_AVX2_INLINE __m256i Keyed16(const uint16_t* d, const uint16_t* s, __m256i key) {
  const __m256i v = Load(s);
  return _mm256_blendv_epi8(v, Load(d), _mm256_cmpeq_epi16(v, key));
}

VT_AVX2 void CopyKeyed16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key) {
  if (w < 16) {
    for (int y = 0; y < h; ++y)
      KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFFFu);
    return;
  }
  const __m256i k = Set16(key);
  const int last = w - 16;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m256i tail = Keyed16(dr + last, sr + last, k);
    for (int i = 0; i < last; i += 16) Store(dr + i, Keyed16(dr + i, sr + i, k));
    Store(dr + last, tail);
  }
}

VT_AVX2_INLINE __m256i Keyed8(const uint8_t* d, const uint8_t* s, __m256i key) {
  const __m256i v = Load(s);
  return _mm256_blendv_epi8(v, Load(d), _mm256_cmpeq_epi8(v, key));
}

VT_AVX2 void CopyKeyed8(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key) {
  if (w < 32) {
    for (int y = 0; y < h; ++y)
      KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFu);
    return;
  }
  const __m256i k = _mm256_set1_epi8(static_cast<char>(key));
  const int last = w - 32;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint8_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m256i tail = Keyed8(dr + last, sr + last, k);
    for (int i = 0; i < last; i += 32) Store(dr + i, Keyed8(dr + i, sr + i, k));
    Store(dr + last, tail);
  }
}

struct OpaqueConstants {
  __m256i full, low, one;
};

// The opaque texels of 8 onto d; `partial` collects (alpha + 1) & 0xFE,
// which is 0 for alpha 0 and 255 only.
VT_AVX2_INLINE __m256i Opaque32(const OpaqueConstants& k, const uint32_t* d, const uint32_t* s, __m256i& partial) {
  const __m256i v = Load(s);
  const __m256i a = _mm256_srli_epi32(v, 24);
  partial = _mm256_or_si256(partial, _mm256_and_si256(_mm256_add_epi32(a, k.one), k.low));
  return _mm256_blendv_epi8(Load(d), v, _mm256_cmpeq_epi32(a, k.full));
}

VT_AVX2 bool CopyOpaque32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h) {
  if (w < 8) {
    uint32_t partial = 0;
    for (int y = 0; y < h; ++y)
      partial |= OpaqueRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w);
    return partial != 0;
  }
  const OpaqueConstants k{Set32(255), Set32(0xFE), Set32(1)};
  __m256i partial = _mm256_setzero_si256();
  const int last = w - 8;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m256i tail = Opaque32(k, dr + last, sr + last, partial);
    for (int i = 0; i < last; i += 8) Store(dr + i, Opaque32(k, dr + i, sr + i, partial));
    Store(dr + last, tail);
  }
  return !_mm256_testz_si256(partial, partial);
}

struct Alpha16Constants {
  __m256i red, green, blue, m255, m16913, m63, m127, m257;
};

// The A1R5G5B5 texels of 16 whose alpha bit is set onto d, converted to
// R5G6B5 when `to565`: green widened to 8 bits (g * 255 / 31, as (g * 255 *
// 16913) >> 19, exact for 5 bits) and reduced to 6 ((x * 63 + 127) / 255, as
// ((x * 63 + 127) * 257) >> 16, exact for x <= 255).
VT_AVX2_INLINE __m256i Alpha16(const Alpha16Constants& k, const uint16_t* d, const uint16_t* s, bool to565) {
  __m256i v = Load(s);
  const __m256i opaque = _mm256_srai_epi16(v, 15);
  if (to565) {
    const __m256i g5 = _mm256_and_si256(_mm256_srli_epi16(v, 5), k.green);
    const __m256i g8 = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(g5, k.m255), k.m16913), 3);
    const __m256i g6 = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(g8, k.m63), k.m127), k.m257);
    v = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v, k.red), 1), _mm256_slli_epi16(g6, 5)),
                        _mm256_and_si256(v, k.blue));
  }
  return _mm256_blendv_epi8(Load(d), v, opaque);
}

VT_AVX2 void CopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565) {
  if (w < 16) {
    for (int y = 0; y < h; ++y)
      Alpha16Row(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, to565);
    return;
  }
  const Alpha16Constants k{Set16(0x7C00), Set16(31), Set16(31),  Set16(255),
                           Set16(16913),  Set16(63), Set16(127), Set16(257)};
  const int last = w - 16;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m256i tail = Alpha16(k, dr + last, sr + last, to565);
    for (int i = 0; i < last; i += 16) Store(dr + i, Alpha16(k, dr + i, sr + i, to565));
    Store(dr + last, tail);
  }
}

// ---- fills ----

VT_AVX2_INLINE void FillBytes(uint8_t* d, int bytes, __m256i v) {
  for (int i = 0; i < bytes - 32; i += 32) Store(d + i, v);
  Store(d + bytes - 32, v);
}

VT_AVX2 void Fill32(uint32_t* d, int n, uint32_t v) {
  if (n < 8) return FillRow(d, n, v);
  FillBytes(reinterpret_cast<uint8_t*>(d), 4 * n, Set32(v));
}

VT_AVX2 void Fill16(uint16_t* d, int n, uint16_t v) {
  if (n < 16) return FillRow(d, n, v);
  FillBytes(reinterpret_cast<uint8_t*>(d), 2 * n, Set16(v));
}

VT_AVX2 void Fill8(uint8_t* d, int n, uint8_t v) {
  if (n < 32) return FillRow(d, n, v);
  FillBytes(d, n, _mm256_set1_epi8(static_cast<char>(v)));
}

// ---- blends ----

struct BlendConstants {
  __m256i ia, add, m257;
};

// The bytes of two pixels at a time in each 16-bit half of a 128-bit lane:
// x = d * (255 - a) + c * a + 128 <= 65153, and x - 128 divided by 255 and
// rounded is (x * 257) >> 16. Widening and packing per 128-bit lane put the
// pixels back in their order.
VT_AVX2_INLINE __m256i BlendConst(const BlendConstants& k, __m256i v) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo =
      _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), k.ia), k.add), k.m257);
  const __m256i hi =
      _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), k.ia), k.add), k.m257);
  return _mm256_packus_epi16(lo, hi);
}

VT_AVX2 void BlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a) {
  if (w < 8) {
    for (int y = 0; y < h; ++y) BlendConstRow(d + static_cast<size_t>(y) * dPitch, w, argb, a);
    return;
  }
  short add[4];
  for (int c = 0; c < 4; ++c) add[c] = static_cast<short>(((argb >> (8 * c)) & 0xFF) * a + 128);
  const BlendConstants k{Set16(255 - a),
                         _mm256_set_epi16(add[3], add[2], add[1], add[0], add[3], add[2], add[1], add[0], add[3],
                                          add[2], add[1], add[0], add[3], add[2], add[1], add[0]),
                         Set16(257)};
  const int last = w - 8;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = d + static_cast<size_t>(y) * dPitch;
    const __m256i tail = BlendConst(k, Load(row + last));
    int i = 0;
    // Two registers a step keep the multipliers busy.
    for (; i + 16 <= last; i += 16) {
      const __m256i v0 = Load(row + i), v1 = Load(row + i + 8);
      Store(row + i, BlendConst(k, v0));
      Store(row + i + 8, BlendConst(k, v1));
    }
    for (; i < last; i += 8) Store(row + i, BlendConst(k, Load(row + i)));
    Store(row + last, tail);
  }
}

struct TowardConstants {
  __m256i mulLow, mulHigh, addLow, addHigh, low, high, colour;
};

// Each 16-bit lane holds one byte: the low bytes (blue, red) in place, the
// high bytes (green) left in the high half; s * f + c * (256 - f) <= 255 *
// 256. Byte 3 comes from d.
VT_AVX2_INLINE __m256i Toward(const TowardConstants& k, const uint32_t* d, const uint32_t* s) {
  const __m256i v = Load(s);
  const __m256i l =
      _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(v, k.low), k.mulLow), k.addLow), 8);
  const __m256i hb = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(v, k.high), k.mulHigh), k.addHigh);
  const __m256i c = _mm256_or_si256(l, _mm256_and_si256(hb, k.high));
  return _mm256_blendv_epi8(Load(d), c, k.colour);
}

constexpr int kAhead = 512;  // pixels

VT_AVX2 void TowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f, uint32_t r,
                           uint32_t g, uint32_t b) {
  if (w < 8) {
    for (int y = 0; y < h; ++y)
      TowardColorRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, f, r, g, b);
    return;
  }
  if (f >= 256) {
    // The snapshot's colour bytes as they are.
    const __m256i colour = Set32(0x00FFFFFFu);
    const int last = w - 8;
    for (int y = 0; y < h; ++y) {
      uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
      const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
      for (int i = 0; i < last; i += 8) Store(dr + i, _mm256_blendv_epi8(Load(dr + i), Load(sr + i), colour));
      Store(dr + last, _mm256_blendv_epi8(Load(dr + last), Load(sr + last), colour));
    }
    return;
  }
  const uint32_t inv = 256 - f;
  const TowardConstants k{Set16(f),          Set32(f << 8), Set32((r * inv) << 16 | (b * inv)),
                          Set32(g * inv),    Set16(0xFF),   Set16(0xFF00),
                          Set32(0x00FFFFFFu)};
  const int last = w - 8;
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m256i tail = Toward(k, dr + last, sr + last);
    for (int i = 0; i < last; i += 8) {
      // Two streams of a whole screen each do not stay in the caches: ask
      // for both well ahead (a prefetch past the end is harmless).
      _mm_prefetch(reinterpret_cast<const char*>(sr + i + kAhead), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(dr + i + kAhead), _MM_HINT_T0);
      Store(dr + i, Toward(k, dr + i, sr + i));
    }
    Store(dr + last, tail);
  }
}

// ---- channel tables ----

// One channel table (ChannelTables) for byte lookups of 32 pixels at a time:
// byte j of every entry, as up to four tables of 16 for the byte shuffle.
// Part 0 holds entries 0..15 and part q entries 16q..16q+15 exclusive-ored
// with those of part q - 1: an index x gives the exclusive or of the parts
// 0..x/16 at x % 16, which is entry x, when part q is looked up at x - 16q
// (negative, so zero, below 16q). A table of 64 whose upper half repeats the
// lower one is looked up as one of 32. Bytes that are 0 in every entry are
// not looked up.
template <int N>
struct ByteTables {
  __m256i part[N][4];
  bool used[N];
  bool wide;        // 64 distinct entries
  __m256i index;    // the index mask, 63 or 31, in bytes
  __m256i index16;  // the same in 16-bit lanes
};

template <typename T, int N>
VT_AVX2 ByteTables<N> MakeByteTables(const T* entries, int count) {
  ByteTables<N> t{};
  t.wide = false;
  for (int i = 32; i < count; ++i) t.wide |= entries[i] != entries[i - 32];
  const int parts = t.wide ? 4 : 2;
  for (int j = 0; j < N; ++j) {
    alignas(16) uint8_t bytes[4][16] = {};
    t.used[j] = false;
    for (int q = 0; q < parts; ++q) {
      for (int x = 0; x < 16; ++x) {
        const uint8_t v = static_cast<uint8_t>(entries[16 * q + x] >> (8 * j));
        const uint8_t before = q ? static_cast<uint8_t>(entries[16 * (q - 1) + x] >> (8 * j)) : 0;
        bytes[q][x] = static_cast<uint8_t>(v ^ before);
        t.used[j] |= v != 0;
      }
    }
    for (int q = 0; q < 4; ++q) {
      t.part[j][q] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes[q])));
    }
  }
  t.index = _mm256_set1_epi8(static_cast<char>(t.wide ? 63 : 31));
  t.index16 = _mm256_set1_epi16(t.wide ? 63 : 31);
  return t;
}

// Adds the table's bytes for the 32 indexes x (bytes of 0..63) into out.
template <int N>
VT_AVX2_INLINE void LookUp(const ByteTables<N>& t, __m256i x, __m256i* out) {
  const __m256i x1 = _mm256_sub_epi8(x, _mm256_set1_epi8(16));
  __m256i x2 = x1, x3 = x1;
  if (t.wide) {
    x2 = _mm256_sub_epi8(x, _mm256_set1_epi8(32));
    x3 = _mm256_sub_epi8(x, _mm256_set1_epi8(48));
  }
  for (int j = 0; j < N; ++j) {
    if (!t.used[j]) continue;
    __m256i r = _mm256_xor_si256(_mm256_shuffle_epi8(t.part[j][0], x), _mm256_shuffle_epi8(t.part[j][1], x1));
    if (t.wide) {
      r = _mm256_xor_si256(
          r, _mm256_xor_si256(_mm256_shuffle_epi8(t.part[j][2], x2), _mm256_shuffle_epi8(t.part[j][3], x3)));
    }
    out[j] = _mm256_or_si256(out[j], r);
  }
}

template <int N>
struct Tables {
  ByteTables<N> hi, mid, lo;
  __m128i hiShift;
};

template <typename T, int N>
VT_AVX2 Tables<N> MakeTables(const ChannelTables<T>& map) {
  return Tables<N>{MakeByteTables<T, N>(map.hi, 64), MakeByteTables<T, N>(map.mid, 64),
                   MakeByteTables<T, N>(map.lo, 32), _mm_cvtsi32_si128(map.hiShift)};
}

// Bytes j of the tables' results for the 32 pixels of a and b, in the order
// of the 16-bit packing: a's 0..7, b's 0..7, a's 8..15, b's 8..15.
template <int N>
VT_AVX2_INLINE void TableBytes(const Tables<N>& t, __m256i a, __m256i b, __m256i* out) {
  for (int j = 0; j < N; ++j) out[j] = _mm256_setzero_si256();
  const __m256i hx = _mm256_packus_epi16(_mm256_srl_epi16(a, t.hiShift), _mm256_srl_epi16(b, t.hiShift));
  LookUp(t.hi, _mm256_and_si256(hx, t.hi.index), out);
  // The middle and low indexes are cut to their width before the packing,
  // which saturates.
  const __m256i mid = t.mid.index16, lo = t.lo.index16;
  LookUp(t.mid,
         _mm256_packus_epi16(_mm256_and_si256(_mm256_srli_epi16(a, 5), mid),
                             _mm256_and_si256(_mm256_srli_epi16(b, 5), mid)),
         out);
  LookUp(t.lo, _mm256_packus_epi16(_mm256_and_si256(a, lo), _mm256_and_si256(b, lo)), out);
}

// The 16-bit results of 32 pixels at s.
VT_AVX2_INLINE void Map32(const Tables<2>& t, const uint16_t* s, __m256i& first, __m256i& second) {
  __m256i bytes[2];
  TableBytes(t, Load(s), Load(s + 16), bytes);
  first = _mm256_unpacklo_epi8(bytes[0], bytes[1]);
  second = _mm256_unpackhi_epi8(bytes[0], bytes[1]);
}

// One byte of a table's entries for the 32 indexes x, its parts as in
// ByteTables; x1..x3 are x - 16, x - 32, x - 48.
template <bool Wide>
VT_AVX2_INLINE __m256i LookUpByte(const __m256i* part, __m256i x, __m256i x1, __m256i x2, __m256i x3) {
  const __m256i r = _mm256_xor_si256(_mm256_shuffle_epi8(part[0], x), _mm256_shuffle_epi8(part[1], x1));
  if (!Wide) return r;
  return _mm256_xor_si256(r, _mm256_xor_si256(_mm256_shuffle_epi8(part[2], x2), _mm256_shuffle_epi8(part[3], x3)));
}

// The maps of the fades and blended fills: the red table (with the alpha bit
// above it) fills only the high byte of a result and the blue one only the
// low byte, and the green entries are one byte moved up by green's shift.
// Green is then looked up once, as that byte, and moved into both halves of
// the result; no lookup tests which bytes are used, and the shapes of the
// red and green tables are fixed at compile time.
struct ChannelPlanes {
  Tables<2> t;
  ByteTables<1> green;        // the green entries moved down by `shift`
  __m128i shift, back;        // green's shift, and 8 - shift
  __m256i lowBits, highBits;  // what each half keeps of the moved bytes
};

template <bool HiWide, bool MidWide>
VT_AVX2_INLINE void MapChannels32(const ChannelPlanes& c, const uint16_t* s, __m256i& first, __m256i& second) {
  const Tables<2>& t = c.t;
  const __m256i a = Load(s), b = Load(s + 16);
  const __m256i k16 = _mm256_set1_epi8(16), k32 = _mm256_set1_epi8(32), k48 = _mm256_set1_epi8(48);
  __m256i hx = _mm256_packus_epi16(_mm256_srl_epi16(a, t.hiShift), _mm256_srl_epi16(b, t.hiShift));
  if (!HiWide) hx = _mm256_and_si256(hx, t.hi.index);
  __m256i high = LookUpByte<HiWide>(t.hi.part[1], hx, _mm256_sub_epi8(hx, k16), _mm256_sub_epi8(hx, k32),
                                    _mm256_sub_epi8(hx, k48));
  const __m256i m = t.mid.index16;
  const __m256i mx =
      _mm256_packus_epi16(_mm256_and_si256(_mm256_srli_epi16(a, 5), m), _mm256_and_si256(_mm256_srli_epi16(b, 5), m));
  const __m256i mx1 = _mm256_sub_epi8(mx, k16);
  const __m256i mx2 = MidWide ? _mm256_sub_epi8(mx, k32) : mx1, mx3 = MidWide ? _mm256_sub_epi8(mx, k48) : mx1;
  // Moving the packed bytes in 16-bit lanes carries bits into the neighbour
  // byte; the masks drop them.
  const __m256i g = LookUpByte<MidWide>(c.green.part[0], mx, mx1, mx2, mx3);
  high = _mm256_or_si256(high, _mm256_and_si256(_mm256_srl_epi16(g, c.back), c.highBits));
  __m256i low = _mm256_and_si256(_mm256_sll_epi16(g, c.shift), c.lowBits);
  const __m256i l = t.lo.index16;
  const __m256i lx = _mm256_packus_epi16(_mm256_and_si256(a, l), _mm256_and_si256(b, l));
  low = _mm256_or_si256(low, LookUpByte<false>(t.lo.part[0], lx, _mm256_sub_epi8(lx, k16), lx, lx));
  first = _mm256_unpacklo_epi8(low, high);
  second = _mm256_unpackhi_epi8(low, high);
}

// The rows of a map, 32 pixels a step by `map32` (Map32 or MapChannels32)
// with its tables.
template <typename Tab, typename Step>
VT_AVX2_INLINE void MapRows(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const Tab& t,
                            Step map32) {
  const int last = w - 32;
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    __m256i tail0, tail1, r0, r1;
    map32(t, sr + last, tail0, tail1);
    for (int i = 0; i < last; i += 32) {
      map32(t, sr + i, r0, r1);
      Store(dr + i, r0);
      Store(dr + i + 16, r1);
    }
    Store(dr + last, tail0);
    Store(dr + last + 16, tail1);
  }
}

template <bool HiWide, bool MidWide>
VT_AVX2 void MapChannelRows(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h,
                            const ChannelPlanes& c) {
  MapRows(d, dPitch, s, sPitch, w, h, c, MapChannels32<HiWide, MidWide>);
}

VT_AVX2 void MapAnyRows(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const Tables<2>& t) {
  MapRows(d, dPitch, s, sPitch, w, h, t, Map32);
}

// The shift that makes every green entry a byte: each entry that byte moved
// up by it, with no bits below; -1 when there is none.
int GreenShift(const uint16_t* mid) {
  uint32_t all = 0;
  for (int i = 0; i < 64; ++i) all |= mid[i];
  if (all == 0) return 0;
  const int k = __builtin_ctz(all);
  return k <= 8 && (all >> k) < 256 ? k : -1;
}

VT_AVX2 void Map16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map) {
  if (w < 32) {
    for (int y = 0; y < h; ++y)
      TablesRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, map);
    return;
  }
  ChannelPlanes c;
  c.t = MakeTables<uint16_t, 2>(map);
  const int k = GreenShift(map.mid);
  if (c.t.hi.used[0] || c.t.lo.used[1] || k < 0) return MapAnyRows(d, dPitch, s, sPitch, w, h, c.t);
  uint16_t green[64];
  for (int i = 0; i < 64; ++i) green[i] = static_cast<uint16_t>(map.mid[i] >> k);
  c.green = MakeByteTables<uint16_t, 1>(green, 64);
  c.shift = _mm_cvtsi32_si128(k);
  c.back = _mm_cvtsi32_si128(8 - k);
  c.lowBits = _mm256_set1_epi8(static_cast<char>((0xFF << k) & 0xFF));
  c.highBits = _mm256_set1_epi8(static_cast<char>(0xFF >> (8 - k)));
  // The green table's shape decides its lookup; its copy moved down has the
  // same one.
  c.t.mid.wide = c.green.wide;
  c.t.mid.index16 = c.green.index16;
  if (c.t.hi.wide) {
    c.green.wide ? MapChannelRows<true, true>(d, dPitch, s, sPitch, w, h, c)
                 : MapChannelRows<true, false>(d, dPitch, s, sPitch, w, h, c);
  } else {
    c.green.wide ? MapChannelRows<false, true>(d, dPitch, s, sPitch, w, h, c)
                 : MapChannelRows<false, false>(d, dPitch, s, sPitch, w, h, c);
  }
}

// The 32-bit results of 32 pixels at s, in four registers of 8 in order.
VT_AVX2_INLINE void Widen32(const Tables<4>& t, const uint16_t* s, __m256i* out) {
  __m256i bytes[4];
  TableBytes(t, Load(s), Load(s + 16), bytes);
  const __m256i w01a = _mm256_unpacklo_epi8(bytes[0], bytes[1]), w23a = _mm256_unpacklo_epi8(bytes[2], bytes[3]);
  const __m256i w01b = _mm256_unpackhi_epi8(bytes[0], bytes[1]), w23b = _mm256_unpackhi_epi8(bytes[2], bytes[3]);
  // Per 128-bit half: pixels 0..3 and 8..11, then 4..7 and 12..15.
  const __m256i a0 = _mm256_unpacklo_epi16(w01a, w23a), a1 = _mm256_unpackhi_epi16(w01a, w23a);
  const __m256i b0 = _mm256_unpacklo_epi16(w01b, w23b), b1 = _mm256_unpackhi_epi16(w01b, w23b);
  out[0] = _mm256_permute2x128_si256(a0, a1, 0x20);
  out[1] = _mm256_permute2x128_si256(a0, a1, 0x31);
  out[2] = _mm256_permute2x128_si256(b0, b1, 0x20);
  out[3] = _mm256_permute2x128_si256(b0, b1, 0x31);
}

VT_AVX2 void Widen16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelWiden16& map) {
  if (w < 32) {
    for (int y = 0; y < h; ++y)
      TablesRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, map);
    return;
  }
  const Tables<4> t = MakeTables<uint32_t, 4>(map);
  const int last = w - 32;
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    __m256i r[4];
    for (int i = 0; i < last; i += 32) {
      Widen32(t, sr + i, r);
      for (int q = 0; q < 4; ++q) Store(dr + i + 8 * q, r[q]);
    }
    // d and s are apart: the last step may come after the others.
    Widen32(t, sr + last, r);
    for (int q = 0; q < 4; ++q) Store(dr + last + 8 * q, r[q]);
  }
}

// ---- conversions ----

// One table read per pixel: the processor's gathers read no faster.
VT_AVX2 void Palette8(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, const uint32_t* palette) {
  for (int y = 0; y < h; ++y)
    PaletteRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, palette);
}

VT_AVX2 void And32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask) {
  if (w < 8) {
    for (int y = 0; y < h; ++y)
      AndRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, mask);
    return;
  }
  const __m256i m = Set32(mask);
  const int last = w - 8;
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < last; i += 8) Store(dr + i, _mm256_and_si256(Load(sr + i), m));
    Store(dr + last, _mm256_and_si256(Load(sr + last), m));
  }
}

}  // namespace

const RasterKernels kAvx2Kernels = {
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

#endif
