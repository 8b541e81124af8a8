#pragma once
// Pixel kernels of the software drawing layer: every blit, fill and blend ends
// in one of these, over row spans of contiguous pixels. They are kept free of
// per-pixel calls and branches so that the compiler vectorises them; each is
// built twice, for the base instruction set and for AVX2, and the processor's
// own is picked at load time. Rectangles are given by their first pixel, the
// row pitch in pixels, width and height. Source and destination never overlap.
// Pure functions; any thread.
#include <cstdint>

// d = s where (s & mask) != key; other pixels keep d.
void RectCopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                     uint32_t mask);
void RectCopyKeyed16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key);
void RectCopyKeyed8(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key);
// One row of the same.
void RowCopyKeyed32(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t mask);
void RowCopyKeyed16(uint16_t* d, const uint16_t* s, int n, uint16_t key);
void RowCopyKeyed8(uint8_t* d, const uint8_t* s, int n, uint8_t key);

// d = s where the alpha byte of s is 255; other pixels keep d. True when
// some alpha byte lies strictly between 0 and 255: those pixels are left for
// the caller to blend.
bool RectCopyOpaque32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h);
bool RowCopyOpaque32(uint32_t* d, const uint32_t* s, int n);
// A1R5G5B5 texels whose alpha bit is set onto 16-bit pixels: copied
// unchanged (`to565` false) or converted to R5G6B5 through 8 bits (the rules
// of pixel.h).
void RectCopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565);
void RowCopyAlpha16(uint16_t* d, const uint16_t* s, int n, bool to565);

void RowFill32(uint32_t* d, int n, uint32_t v);
void RowFill16(uint16_t* d, int n, uint16_t v);
void RowFill8(uint8_t* d, int n, uint8_t v);

// Source-alpha blend of one constant colour over 32-bit pixels, all four
// channels: d = (c * a + d * (255 - a)) / 255 rounded to nearest, per byte.
void RowBlendConst32(uint32_t* d, int n, uint32_t argb, uint32_t a);
// The same over 16-bit pixels of `maxR/G/B` (31 or 63) at `shiftR/G/B`, with
// an alpha bit at `shiftA` when `hasAlpha`: each channel widened by the
// truncating rule, blended, and reduced to nearest.
void RowBlendConst16(uint16_t* d, int n, uint32_t argb, uint32_t a, int shiftR, int shiftG, int shiftB, int maxR,
                     int maxG, int maxB, bool hasAlpha, int shiftA);

// Blends the snapshot row s towards a colour into d, channels 0..2 (blue,
// green, red) only: d = (s * f + c * (256 - f)) >> 8, f in 0..256; byte 3 of
// d is left as it is.
void RowTowardColor32(uint32_t* d, const uint32_t* s, int n, uint32_t f, uint32_t r, uint32_t g, uint32_t b);

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline uint32_t Div255Round(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
