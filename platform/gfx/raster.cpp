#include "platform/gfx/raster.h"

#include <cstring>

void RowCopyKeyed32(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key, uint32_t mask) {
  for (int i = 0; i < n; ++i) {
    uint32_t v = s[i];
    d[i] = (v & mask) != key ? v : d[i];
  }
}

void RowCopyKeyed16(uint16_t* __restrict d, const uint16_t* __restrict s, int n, uint16_t key) {
  for (int i = 0; i < n; ++i) {
    uint16_t v = s[i];
    d[i] = v != key ? v : d[i];
  }
}

void RowCopyKeyed8(uint8_t* __restrict d, const uint8_t* __restrict s, int n, uint8_t key) {
  for (int i = 0; i < n; ++i) {
    uint8_t v = s[i];
    d[i] = v != key ? v : d[i];
  }
}

void RowCopyAlpha32(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t v = s[i];
    d[i] = (v >> 24) != 0 ? v : d[i];
  }
}

bool RowAlphaIsBinary32(const uint32_t* s, int n) {
  uint32_t odd = 0;
  for (int i = 0; i < n; ++i) {
    uint32_t a = s[i] >> 24;
    odd |= static_cast<uint32_t>(a != 0 && a != 255);
  }
  return odd == 0;
}

void RowCopyAlpha16(uint16_t* __restrict d, const uint16_t* __restrict s, int n, const uint16_t* lut) {
  if (!lut) {
    for (int i = 0; i < n; ++i) {
      uint16_t v = s[i];
      d[i] = (v & 0x8000) ? v : d[i];
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    uint16_t v = s[i];
    if (v & 0x8000) d[i] = lut[v];
  }
}

void RowFill32(uint32_t* d, int n, uint32_t v) {
  for (int i = 0; i < n; ++i) d[i] = v;
}

void RowFill16(uint16_t* d, int n, uint16_t v) {
  for (int i = 0; i < n; ++i) d[i] = v;
}

void RowFill8(uint8_t* d, int n, uint8_t v) {
  if (n > 0) std::memset(d, v, static_cast<size_t>(n));
}

void RowBlendConst32(uint32_t* d, int n, uint32_t argb, uint32_t a) {
  // Bytes in memory order: blue, green, red, alpha. Every intermediate fits
  // 16 bits (c * a + d * (255 - a) <= 65025), so the loop runs in 16-bit lanes.
  uint8_t* __restrict p = reinterpret_cast<uint8_t*>(d);
  const uint16_t inv = static_cast<uint16_t>(255 - a);
  const uint16_t add[4] = {static_cast<uint16_t>((argb & 0xFF) * a), static_cast<uint16_t>(((argb >> 8) & 0xFF) * a),
                           static_cast<uint16_t>(((argb >> 16) & 0xFF) * a), static_cast<uint16_t>((argb >> 24) * a)};
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) {
      uint16_t x = static_cast<uint16_t>(add[k] + p[4 * i + k] * inv + 128);
      p[4 * i + k] = static_cast<uint8_t>((x + (x >> 8)) >> 8);
    }
  }
}

void RowTowardColor32(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t f, uint32_t r, uint32_t g,
                      uint32_t b) {
  // Channel values times 256 fit 16 bits only below f = 256, so the sums are
  // kept in 32 bits; f is 0..256 and the results stay in 0..255.
  const uint32_t inv = 256 - f;
  const uint32_t cb = b * inv, cg = g * inv, cr = r * inv;
  for (int i = 0; i < n; ++i) {
    uint32_t v = s[i];
    uint32_t nb = ((v & 0xFF) * f + cb) >> 8;
    uint32_t ng = (((v >> 8) & 0xFF) * f + cg) >> 8;
    uint32_t nr = (((v >> 16) & 0xFF) * f + cr) >> 8;
    d[i] = (d[i] & 0xFF000000u) | nr << 16 | ng << 8 | nb;
  }
}
