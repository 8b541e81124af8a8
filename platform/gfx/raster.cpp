#include "platform/gfx/raster.h"

#include <atomic>
#include <cstring>

#include "platform/gfx/raster_avx512.h"

// Three builds of each plain loop; the loader picks the one the processor
// runs. Sanitizer builds keep one (their run-time is not up when the loader
// picks).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VT_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VT_SANITIZED 1
#endif
#if defined(__x86_64__) && !defined(VT_SANITIZED)
#define VT_ROW_KERNEL __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VT_ROW_KERNEL
#endif
#define VT_INLINE static inline __attribute__((always_inline))

namespace {

// The loop bodies, inlined into each build of the kernels that use them.

template <typename T>
VT_INLINE void KeyedRow(T* __restrict d, const T* __restrict s, int n, uint32_t key, uint32_t mask) {
  for (int i = 0; i < n; ++i) {
    const T v = s[i];
    d[i] = (v & mask) != key ? v : d[i];
  }
}

VT_INLINE uint32_t OpaqueRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
  uint32_t partial = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t v = s[i];
    const uint32_t a = v >> 24;
    d[i] = a == 255 ? v : d[i];
    partial |= (a + 1) & 0xFE;  // 0 for alpha 0 and 255 only
  }
  return partial;
}

// A1R5G5B5 to R5G6B5 through 8 bits: red and blue keep their level, green
// is widened by truncation and reduced to nearest.
VT_INLINE uint16_t To565(uint32_t v) {
  const uint32_t g5 = (v >> 5) & 31;
  const uint32_t g6 = ((g5 * 255 / 31) * 63 + 127) / 255;
  return static_cast<uint16_t>(((v >> 10) & 31) << 11 | g6 << 5 | (v & 31));
}

VT_INLINE void Alpha16Row(uint16_t* __restrict d, const uint16_t* __restrict s, int n, bool to565) {
  if (to565) {
    for (int i = 0; i < n; ++i) {
      const uint16_t v = s[i];
      d[i] = (v & 0x8000) ? To565(v) : d[i];
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const uint16_t v = s[i];
      d[i] = (v & 0x8000) ? v : d[i];
    }
  }
}

// The hand-written AVX-512 builds, when the processor has them and the tests
// have not turned them off.
std::atomic<bool> g_wideOff{false};
bool Wide() {
  static const bool available = Avx512Available();
  return available && !g_wideOff.load(std::memory_order_relaxed);
}

// The R5G6B5 green field of each 5-bit green level (the table of the wide
// build of the copy with conversion).
const uint16_t* Green6() {
  static const auto table = [] {
    struct {
      uint16_t v[32];
    } t{};
    for (uint32_t g = 0; g < 32; ++g) t.v[g] = static_cast<uint16_t>(To565(g << 5) & 0x07E0u);
    return t;
  }();
  return table.v;
}

}  // namespace

VT_ROW_KERNEL void RectCopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                                   uint32_t mask) {
  if (Wide()) return avx512::RectCopyKeyed32(d, dPitch, s, sPitch, w, h, key, mask);
  for (int y = 0; y < h; ++y) KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, mask);
}

VT_ROW_KERNEL void RectCopyKeyed16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key) {
  for (int y = 0; y < h; ++y) {
    KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFFFu);
  }
}

VT_ROW_KERNEL void RectCopyKeyed8(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key) {
  for (int y = 0; y < h; ++y) KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFu);
}

VT_ROW_KERNEL void RowCopyKeyed32(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t mask) {
  if (Wide()) return avx512::RectCopyKeyed32(d, 0, s, 0, n, 1, key, mask);
  KeyedRow(d, s, n, key, mask);
}

VT_ROW_KERNEL void RowCopyKeyed16(uint16_t* d, const uint16_t* s, int n, uint16_t key) {
  KeyedRow(d, s, n, key, 0xFFFFu);
}

VT_ROW_KERNEL void RowCopyKeyed8(uint8_t* d, const uint8_t* s, int n, uint8_t key) {
  KeyedRow(d, s, n, key, 0xFFu);
}

VT_ROW_KERNEL bool RectCopyOpaque32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h) {
  uint32_t partial = 0;
  for (int y = 0; y < h; ++y) partial |= OpaqueRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w);
  return partial != 0;
}

VT_ROW_KERNEL bool RowCopyOpaque32(uint32_t* d, const uint32_t* s, int n) { return OpaqueRow(d, s, n) != 0; }

VT_ROW_KERNEL void RectCopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565) {
  if (Wide()) return avx512::RectCopyAlpha16(d, dPitch, s, sPitch, w, h, to565 ? Green6() : nullptr);
  for (int y = 0; y < h; ++y) {
    Alpha16Row(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, to565);
  }
}

VT_ROW_KERNEL void RowCopyAlpha16(uint16_t* d, const uint16_t* s, int n, bool to565) {
  if (Wide()) return avx512::RectCopyAlpha16(d, 0, s, 0, n, 1, to565 ? Green6() : nullptr);
  Alpha16Row(d, s, n, to565);
}

VT_ROW_KERNEL void RowFill32(uint32_t* d, int n, uint32_t v) {
  for (int i = 0; i < n; ++i) d[i] = v;
}

VT_ROW_KERNEL void RowFill16(uint16_t* d, int n, uint16_t v) {
  for (int i = 0; i < n; ++i) d[i] = v;
}

void RowFill8(uint8_t* d, int n, uint8_t v) {
  if (n > 0) std::memset(d, v, static_cast<size_t>(n));
}

namespace {

VT_INLINE void BlendConstRow(uint32_t* __restrict d32, int n, uint32_t argb, uint32_t a) {
  // Byte by byte in 16-bit lanes, 16 bytes (4 pixels) a step: c * a + d *
  // (255 - a) + 128 <= 65153, and the rounding division adds at most 254.
  uint8_t* __restrict d = reinterpret_cast<uint8_t*>(d32);
  const uint16_t ia = static_cast<uint16_t>(255 - a);
  uint16_t add[16];
  for (int k = 0; k < 16; ++k) add[k] = static_cast<uint16_t>(((argb >> (8 * (k & 3))) & 0xFF) * a + 128);
  const int bytes = 4 * n;
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    for (int k = 0; k < 16; ++k) {
      const uint16_t x = static_cast<uint16_t>(d[i + k] * ia + add[k]);
      d[i + k] = static_cast<uint8_t>((x + (x >> 8)) >> 8);
    }
  }
  for (; i < bytes; ++i) {
    const uint16_t x = static_cast<uint16_t>(d[i] * ia + add[i & 3]);
    d[i] = static_cast<uint8_t>((x + (x >> 8)) >> 8);
  }
}

template <typename T>
VT_INLINE void TablesRow(T* d, const uint16_t* s, int n, const ChannelTables<T>& map) {
  const int hiShift = map.hiShift;
  for (int i = 0; i < n; ++i) {
    const uint32_t p = s[i];
    d[i] = static_cast<T>(map.hi[(p >> hiShift) & 63] | map.mid[(p >> 5) & 63] | map.lo[p & 31]);
  }
}

VT_INLINE void TowardColorRow(uint32_t* __restrict d32, const uint32_t* __restrict s32, int n, uint32_t f, uint32_t r,
                              uint32_t g, uint32_t b) {
  // Byte by byte in 16-bit lanes, 16 bytes (4 pixels) a step: colour bytes
  // take s * f + c * (256 - f) <= 255 * 256, byte 3 takes d * 256, so one
  // expression serves all and d's byte 3 comes back unchanged.
  uint8_t* __restrict d = reinterpret_cast<uint8_t*>(d32);
  const uint8_t* __restrict s = reinterpret_cast<const uint8_t*>(s32);
  const uint32_t inv = 256 - f;
  const uint16_t colour[4] = {static_cast<uint16_t>(b * inv), static_cast<uint16_t>(g * inv),
                              static_cast<uint16_t>(r * inv), 0};
  uint16_t mul[16], keep[16], add[16];
  for (int k = 0; k < 16; ++k) {
    const bool alpha = (k & 3) == 3;
    mul[k] = alpha ? 0 : static_cast<uint16_t>(f);
    keep[k] = alpha ? 256 : 0;
    add[k] = colour[k & 3];
  }
  const int bytes = 4 * n;
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    for (int k = 0; k < 16; ++k) {
      d[i + k] = static_cast<uint8_t>(static_cast<uint16_t>(s[i + k] * mul[k] + d[i + k] * keep[k] + add[k]) >> 8);
    }
  }
  for (; i < bytes; ++i) {
    const int k = i & 3;
    d[i] = static_cast<uint8_t>(static_cast<uint16_t>(s[i] * mul[k] + d[i] * keep[k] + add[k]) >> 8);
  }
}

}  // namespace

VT_ROW_KERNEL void RectBlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a) {
  if (Wide()) return avx512::RectBlendConst32(d, dPitch, w, h, argb, a);
  for (int y = 0; y < h; ++y) BlendConstRow(d + static_cast<size_t>(y) * dPitch, w, argb, a);
}

VT_ROW_KERNEL void RectMap16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h,
                             const ChannelMap16& map) {
  if (Wide()) return avx512::RectMap16(d, dPitch, s, sPitch, w, h, map);
  for (int y = 0; y < h; ++y) TablesRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, map);
}

VT_ROW_KERNEL void RectWiden16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h,
                               const ChannelWiden16& map) {
  if (Wide()) return avx512::RectWiden16(d, dPitch, s, sPitch, w, h, map);
  for (int y = 0; y < h; ++y) TablesRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, map);
}

VT_ROW_KERNEL void RectPalette8(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h,
                                const uint32_t* palette) {
  for (int y = 0; y < h; ++y) {
    uint32_t* __restrict dr = d + static_cast<size_t>(y) * dPitch;
    const uint8_t* __restrict sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; ++i) dr[i] = palette[sr[i]];
  }
}

VT_ROW_KERNEL void RectAnd32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask) {
  for (int y = 0; y < h; ++y) {
    uint32_t* __restrict dr = d + static_cast<size_t>(y) * dPitch;
    const uint32_t* __restrict sr = s + static_cast<size_t>(y) * sPitch;
    for (int i = 0; i < w; ++i) dr[i] = sr[i] & mask;
  }
}

VT_ROW_KERNEL void RectTowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f,
                                     uint32_t r, uint32_t g, uint32_t b) {
  if (Wide()) return avx512::RectTowardColor32(d, dPitch, s, sPitch, w, h, f, r, g, b);
  for (int y = 0; y < h; ++y) {
    TowardColorRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, f, r, g, b);
  }
}

bool RasterWideKernels() { return Wide(); }

void RasterSetWideKernels(bool on) { g_wideOff.store(!on, std::memory_order_relaxed); }
