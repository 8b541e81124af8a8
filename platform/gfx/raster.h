#pragma once
// Row kernels of the software drawing layer: every blit, fill and blend ends
// in one of these, one row span of contiguous pixels at a time. They are kept
// free of per-pixel calls and branches so that the compiler vectorises them.
// Source and destination rows never overlap. Pure functions; any thread.
#include <cstdint>

// d[i] = s[i] where (s[i] & mask) != key; other pixels keep d[i].
void RowCopyKeyed32(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t mask);
void RowCopyKeyed16(uint16_t* d, const uint16_t* s, int n, uint16_t key);
void RowCopyKeyed8(uint8_t* d, const uint8_t* s, int n, uint8_t key);

// d[i] = s[i] where the alpha byte of s[i] is not 0 (textures whose alpha is
// only 0 or 255).
void RowCopyAlpha32(uint32_t* d, const uint32_t* s, int n);
// True when every alpha byte of the row is 0 or 255.
bool RowAlphaIsBinary32(const uint32_t* s, int n);
// d[i] = lut[s[i]] where bit 15 of s[i] is set (A1R5G5B5 texels onto a 16-bit
// target of another layout; lut null: copied unchanged).
void RowCopyAlpha16(uint16_t* d, const uint16_t* s, int n, const uint16_t* lut);

void RowFill32(uint32_t* d, int n, uint32_t v);
void RowFill16(uint16_t* d, int n, uint16_t v);
void RowFill8(uint8_t* d, int n, uint8_t v);

// Source-alpha blend of one constant colour over 32-bit pixels, all four
// channels: d = (c * a + d * (255 - a)), rounded to nearest, per byte.
// `argb` gives the colour's channels, `a` the blend factor 0..255.
void RowBlendConst32(uint32_t* d, int n, uint32_t argb, uint32_t a);

// Blends the snapshot row s towards a colour into d, channels 0..2 (blue,
// green, red) only: d = (s * f + c * (256 - f)) >> 8, f in 0..256; byte 3 of
// d is left as it is.
void RowTowardColor32(uint32_t* d, const uint32_t* s, int n, uint32_t f, uint32_t r, uint32_t g, uint32_t b);

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline uint32_t Div255Round(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
