// The builds of the pixel kernels for every x86-64 processor (SSE2). As in
// the AVX2 builds, a row narrower than one register runs the plain loop and
// a wider one runs in whole registers, its last, partial step computed first
// from the row as it was and stored last. Without a byte shuffle, the 16-bit
// channel tables of a large rectangle become one table of every pixel value.
#include "platform/gfx/raster_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstring>
#include <memory>

#include "platform/gfx/raster_loops.h"

namespace {

using namespace raster_loops;

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
inline __m128i Set16(uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
// a where mask is set, else b.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

template <typename T>
void PrefetchRows(const T* d, int dPitch, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const T* row = d + static_cast<size_t>(y) * dPitch;
    _mm_prefetch(reinterpret_cast<const char*>(row), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + w - 1), _MM_HINT_T0);
  }
}

// ---- keyed and alpha copies ----

inline __m128i Keyed32(const uint32_t* d, const uint32_t* s, __m128i key, __m128i mask) {
  const __m128i v = Load(s);
  return Select(_mm_cmpeq_epi32(_mm_and_si128(v, mask), key), Load(d), v);
}

void CopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key, uint32_t mask) {
  if (w < 4) {
    for (int y = 0; y < h; ++y)
      KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, mask);
    return;
  }
  PrefetchRows(d, dPitch, w, h);
  const __m128i k = Set32(key), m = Set32(mask);
  const int last = w - 4;
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m128i tail = Keyed32(dr + last, sr + last, k, m);
    for (int i = 0; i < last; i += 4) Store(dr + i, Keyed32(dr + i, sr + i, k, m));
    Store(dr + last, tail);
  }
}

inline __m128i Keyed16(const uint16_t* d, const uint16_t* s, __m128i key) {
  const __m128i v = Load(s);
  return Select(_mm_cmpeq_epi16(v, key), Load(d), v);
}

void CopyKeyed16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key) {
  if (w < 8) {
    for (int y = 0; y < h; ++y)
      KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFFFu);
    return;
  }
  const __m128i k = Set16(key);
  const int last = w - 8;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m128i tail = Keyed16(dr + last, sr + last, k);
    for (int i = 0; i < last; i += 8) Store(dr + i, Keyed16(dr + i, sr + i, k));
    Store(dr + last, tail);
  }
}

inline __m128i Keyed8(const uint8_t* d, const uint8_t* s, __m128i key) {
  const __m128i v = Load(s);
  return Select(_mm_cmpeq_epi8(v, key), Load(d), v);
}

void CopyKeyed8(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key) {
  if (w < 16) {
    for (int y = 0; y < h; ++y)
      KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFu);
    return;
  }
  const __m128i k = _mm_set1_epi8(static_cast<char>(key));
  const int last = w - 16;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint8_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m128i tail = Keyed8(dr + last, sr + last, k);
    for (int i = 0; i < last; i += 16) Store(dr + i, Keyed8(dr + i, sr + i, k));
    Store(dr + last, tail);
  }
}

// The opaque texels of 4 onto d; `partial` collects (alpha + 1) & 0xFE,
// which is 0 for alpha 0 and 255 only.
inline __m128i Opaque32(const uint32_t* d, const uint32_t* s, __m128i& partial) {
  const __m128i v = Load(s);
  const __m128i a = _mm_srli_epi32(v, 24);
  partial = _mm_or_si128(partial, _mm_and_si128(_mm_add_epi32(a, Set32(1)), Set32(0xFE)));
  return Select(_mm_cmpeq_epi32(a, Set32(255)), v, Load(d));
}

bool CopyOpaque32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h) {
  if (w < 4) {
    uint32_t partial = 0;
    for (int y = 0; y < h; ++y)
      partial |= OpaqueRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w);
    return partial != 0;
  }
  __m128i partial = _mm_setzero_si128();
  const int last = w - 4;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m128i tail = Opaque32(dr + last, sr + last, partial);
    for (int i = 0; i < last; i += 4) Store(dr + i, Opaque32(dr + i, sr + i, partial));
    Store(dr + last, tail);
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi32(partial, _mm_setzero_si128())) != 0xFFFF;
}

// The A1R5G5B5 texels of 8 whose alpha bit is set onto d, converted to
// R5G6B5 when `to565`: green widened to 8 bits (g * 255 / 31, as (g * 255 *
// 16913) >> 19, exact for 5 bits) and reduced to 6 ((x * 63 + 127) / 255, as
// ((x * 63 + 127) * 257) >> 16, exact for x <= 255).
inline __m128i Alpha16(const uint16_t* d, const uint16_t* s, bool to565) {
  __m128i v = Load(s);
  const __m128i opaque = _mm_srai_epi16(v, 15);
  if (to565) {
    const __m128i g5 = _mm_and_si128(_mm_srli_epi16(v, 5), Set16(31));
    const __m128i g8 = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(g5, Set16(255)), Set16(16913)), 3);
    const __m128i g6 = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(g8, Set16(63)), Set16(127)), Set16(257));
    v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, Set16(0x7C00)), 1), _mm_slli_epi16(g6, 5)),
                     _mm_and_si128(v, Set16(31)));
  }
  return Select(opaque, v, Load(d));
}

void CopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565) {
  if (w < 8) {
    for (int y = 0; y < h; ++y)
      Alpha16Row(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, to565);
    return;
  }
  const int last = w - 8;
  PrefetchRows(d, dPitch, w, h);
  for (int y = 0; y < h; ++y) {
    uint16_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    const __m128i tail = Alpha16(dr + last, sr + last, to565);
    for (int i = 0; i < last; i += 8) Store(dr + i, Alpha16(dr + i, sr + i, to565));
    Store(dr + last, tail);
  }
}

// ---- fills ----

void FillBytes(uint8_t* d, int bytes, __m128i v) {
  for (int i = 0; i < bytes - 16; i += 16) Store(d + i, v);
  Store(d + bytes - 16, v);
}

void Fill32(uint32_t* d, int n, uint32_t v) {
  if (n < 4) return FillRow(d, n, v);
  FillBytes(reinterpret_cast<uint8_t*>(d), 4 * n, Set32(v));
}

void Fill16(uint16_t* d, int n, uint16_t v) {
  if (n < 8) return FillRow(d, n, v);
  FillBytes(reinterpret_cast<uint8_t*>(d), 2 * n, Set16(v));
}

void Fill8(uint8_t* d, int n, uint8_t v) {
  if (n < 16) return FillRow(d, n, v);
  FillBytes(d, n, _mm_set1_epi8(static_cast<char>(v)));
}

// ---- blends ----

struct BlendConstants {
  __m128i ia, add, m257;
};

// The bytes of two pixels at a time in 16-bit lanes: x = d * (255 - a) + c *
// a + 128 <= 65153, and x - 128 divided by 255 and rounded is (x * 257) >>
// 16.
inline __m128i BlendConst(const BlendConstants& k, __m128i v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), k.ia), k.add), k.m257);
  const __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), k.ia), k.add), k.m257);
  return _mm_packus_epi16(lo, hi);
}

void BlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a) {
  if (w < 4) {
    for (int y = 0; y < h; ++y) BlendConstRow(d + static_cast<size_t>(y) * dPitch, w, argb, a);
    return;
  }
  short add[4];
  for (int c = 0; c < 4; ++c) add[c] = static_cast<short>(((argb >> (8 * c)) & 0xFF) * a + 128);
  const BlendConstants k{Set16(255 - a), _mm_set_epi16(add[3], add[2], add[1], add[0], add[3], add[2], add[1], add[0]),
                         Set16(257)};
  const int last = w - 4;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = d + static_cast<size_t>(y) * dPitch;
    const __m128i tail = BlendConst(k, Load(row + last));
    int i = 0;
    for (; i + 8 <= last; i += 8) {
      const __m128i v0 = Load(row + i), v1 = Load(row + i + 4);
      Store(row + i, BlendConst(k, v0));
      Store(row + i + 4, BlendConst(k, v1));
    }
    for (; i < last; i += 4) Store(row + i, BlendConst(k, Load(row + i)));
    Store(row + last, tail);
  }
}

struct TowardConstants {
  __m128i mulLow, mulHigh, addLow, addHigh;
};

// As in the AVX2 build: one byte in each 16-bit lane. Byte 3 of the blend
// comes out 0, so d's is simply added.
inline __m128i Toward(const TowardConstants& k, const uint32_t* d, const uint32_t* s) {
  const __m128i low = Set16(0xFF), high = Set16(0xFF00), alpha = Set32(0xFF000000u);
  const __m128i v = Load(s);
  const __m128i l = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, low), k.mulLow), k.addLow), 8);
  const __m128i hb = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(v, high), k.mulHigh), k.addHigh);
  return _mm_or_si128(_mm_or_si128(l, _mm_and_si128(hb, high)), _mm_and_si128(Load(d), alpha));
}

constexpr int kAhead = 512;  // pixels

void TowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f, uint32_t r,
                   uint32_t g, uint32_t b) {
  if (w < 4) {
    for (int y = 0; y < h; ++y)
      TowardColorRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, f, r, g, b);
    return;
  }
  const int last = w - 4;
  if (f >= 256) {
    // The snapshot's colour bytes as they are.
    const __m128i colour = Set32(0x00FFFFFFu);
    for (int y = 0; y < h; ++y) {
      uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
      const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
      for (int i = 0; i < last; i += 4) Store(dr + i, Select(colour, Load(sr + i), Load(dr + i)));
      Store(dr + last, Select(colour, Load(sr + last), Load(dr + last)));
    }
    return;
  }
  const uint32_t inv = 256 - f;
  const TowardConstants k{Set16(f), Set32(f << 8), Set32((r * inv) << 16 | (b * inv)), Set32(g * inv)};
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < last; i += 4) {
      if ((i & 15) == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(sr + i + kAhead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(dr + i + kAhead), _MM_HINT_T0);
      }
      Store(dr + i, Toward(k, dr + i, sr + i));
    }
    Store(dr + last, Toward(k, dr + last, sr + last));
  }
}

// ---- channel tables ----

// Below this many pixels the channel tables are read as they are; above it,
// one table of every 16-bit pixel value is built first (its 2048 rows of 32
// entries share the high and middle lookups) and read once per pixel.
constexpr int64_t kWholeTableArea = 16384;

template <typename T>
T* WholeTable(const ChannelTables<T>& map) {
  thread_local std::unique_ptr<T[]> table;
  if (!table) table.reset(new T[65536]);
  T* t = table.get();
  constexpr int lanes = 16 / sizeof(T);
  __m128i lo[32 / lanes];
  for (int q = 0; q < 32 / lanes; ++q) lo[q] = Load(map.lo + q * lanes);
  for (uint32_t q = 0; q < 2048; ++q) {
    const uint32_t v = map.hi[((q << 5) >> map.hiShift) & 63] | map.mid[q & 63];
    const __m128i base = sizeof(T) == 2 ? Set16(v) : Set32(v);
    for (int j = 0; j < 32 / lanes; ++j) Store(t + q * 32 + j * lanes, _mm_or_si128(base, lo[j]));
  }
  return t;
}

template <typename T>
void MapByTables(T* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelTables<T>& map) {
  if (static_cast<int64_t>(w) * h < kWholeTableArea) {
    for (int y = 0; y < h; ++y)
      TablesRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, map);
    return;
  }
  const T* t = WholeTable(map);
  for (int y = 0; y < h; ++y) {
    T* dr = d + static_cast<size_t>(y) * dPitch;
    const uint16_t* sr = s + static_cast<size_t>(y) * sPitch;
    int i = 0;
    // Eight pixels read at once into two general registers, so that the
    // reads of a row run ahead of its writes (also when d is s) and no
    // vector lane has to be moved out one by one.
    for (; i + 8 <= w; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, sr + i, sizeof a);
      std::memcpy(&b, sr + i + 4, sizeof b);
      dr[i] = t[a & 0xFFFF];
      dr[i + 1] = t[(a >> 16) & 0xFFFF];
      dr[i + 2] = t[(a >> 32) & 0xFFFF];
      dr[i + 3] = t[a >> 48];
      dr[i + 4] = t[b & 0xFFFF];
      dr[i + 5] = t[(b >> 16) & 0xFFFF];
      dr[i + 6] = t[(b >> 32) & 0xFFFF];
      dr[i + 7] = t[b >> 48];
    }
    for (; i < w; ++i) dr[i] = t[sr[i]];
  }
}

void Map16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map) {
  MapByTables(d, dPitch, s, sPitch, w, h, map);
}

void Widen16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelWiden16& map) {
  MapByTables(d, dPitch, s, sPitch, w, h, map);
}

// ---- conversions ----

// One table read per pixel, which SSE2 has no faster way to do.
void Palette8(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, const uint32_t* palette) {
  for (int y = 0; y < h; ++y)
    PaletteRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, palette);
}

void And32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask) {
  if (w < 4) {
    for (int y = 0; y < h; ++y)
      AndRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, mask);
    return;
  }
  const __m128i m = Set32(mask);
  const int last = w - 4;
  for (int y = 0; y < h; ++y) {
    uint32_t* dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < last; i += 4) Store(dr + i, _mm_and_si128(Load(sr + i), m));
    Store(dr + last, _mm_and_si128(Load(sr + last), m));
  }
}

}  // namespace

const RasterKernels kBaseKernels = {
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
