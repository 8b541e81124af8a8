#pragma once
// The plain loops of the pixel kernels, one row each: the reference every
// build is measured against, the kernels of processors without a level of
// their own, and the short rows and last pixels of the hand-written builds.
// They are always inlined, so each build compiles them for its own level.
#include <cstdint>

#include "platform/gfx/raster.h"

#define VT_LOOP static inline __attribute__((always_inline))

namespace raster_loops {

template <typename T>
VT_LOOP void KeyedRow(T* __restrict d, const T* __restrict s, int n, uint32_t key, uint32_t mask) {
  for (int i = 0; i < n; ++i) {
    const T v = s[i];
    d[i] = (v & mask) != key ? v : d[i];
  }
}

// Nonzero when some alpha byte of the row lies strictly between 0 and 255.
VT_LOOP uint32_t OpaqueRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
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
VT_LOOP uint16_t To565(uint32_t v) {
  const uint32_t g5 = (v >> 5) & 31;
  const uint32_t g6 = ((g5 * 255 / 31) * 63 + 127) / 255;
  return static_cast<uint16_t>(((v >> 10) & 31) << 11 | g6 << 5 | (v & 31));
}

VT_LOOP void Alpha16Row(uint16_t* __restrict d, const uint16_t* __restrict s, int n, bool to565) {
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

template <typename T>
VT_LOOP void FillRow(T* __restrict d, int n, T v) {
  for (int i = 0; i < n; ++i) d[i] = v;
}

VT_LOOP void BlendConstRow(uint32_t* __restrict d32, int n, uint32_t argb, uint32_t a) {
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

// d may be s itself.
template <typename T>
VT_LOOP void TablesRow(T* d, const uint16_t* s, int n, const ChannelTables<T>& map) {
  const int hiShift = map.hiShift;
  for (int i = 0; i < n; ++i) {
    const uint32_t p = s[i];
    d[i] = static_cast<T>(map.hi[(p >> hiShift) & 63] | map.mid[(p >> 5) & 63] | map.lo[p & 31]);
  }
}

VT_LOOP void PaletteRow(uint32_t* __restrict d, const uint8_t* __restrict s, int n, const uint32_t* palette) {
  for (int i = 0; i < n; ++i) d[i] = palette[s[i]];
}

VT_LOOP void AndRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t mask) {
  for (int i = 0; i < n; ++i) d[i] = s[i] & mask;
}

VT_LOOP void TowardColorRow(uint32_t* __restrict d32, const uint32_t* __restrict s32, int n, uint32_t f, uint32_t r,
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

}  // namespace raster_loops
