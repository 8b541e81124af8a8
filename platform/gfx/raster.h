#pragma once
// Pixel kernels of the software drawing layer: every blit, fill and blend ends
// in one of these, over row spans of contiguous pixels. Rectangles are given
// by their first pixel, the row pitch in pixels, width and height. Source and
// destination never overlap unless a kernel says so. Pure functions; any
// thread.
//
// Each kernel is built for every instruction-set level of RasterLevel, and
// the processor's own level is in use from the start; every build gives the
// pixels of the plain loops (raster_loops.h), which are the reference.
#include <cstdint>

#include "platform/gfx/pixel.h"

// d = s where (s & mask) != key; other pixels keep d.
void RectCopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key, uint32_t mask);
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
void RectBlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a);

// Tables that change 16-bit pixels (R5G6B5, X1R5G5B5, A1R5G5B5) channel by
// channel, each channel's result a function of its own level: pixel p gives
// hi[(p >> hiShift) & 63] | mid[(p >> 5) & 63] | lo[p & 31]. hi covers red
// (and the alpha bit above it), mid green, lo blue. T is the result's type.
template <typename T>
struct ChannelTables {
  int hiShift;  // red's shift: 11 or 10
  T hi[64];
  T mid[64];
  T lo[32];
};
using ChannelMap16 = ChannelTables<uint16_t>;    // to 16-bit pixels
using ChannelWiden16 = ChannelTables<uint32_t>;  // to 32-bit pixels

// The tables whose entries hold bits(c, level) for each channel c (0 red, 1
// green, 2 blue, 3 alpha) of a pixel of `ch` at each level it can have; the
// alpha channel only when `ch` has one.
template <typename T, typename F>
ChannelTables<T> MakeChannelTables(const PixelChannels& ch, F bits) {
  ChannelTables<T> m{};
  m.hiShift = ch.shiftR;
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t hi = bits(0, i & ch.maxR);
    if (ch.maxA) hi |= bits(3, (i >> (ch.shiftA - ch.shiftR)) & ch.maxA);
    m.hi[i] = static_cast<T>(hi);
    m.mid[i] = static_cast<T>(bits(1, i & ch.maxG));
    if (i < 32) m.lo[i] = static_cast<T>(bits(2, i & ch.maxB));
  }
  return m;
}
// The map giving channel c of a pixel of `ch` the level newLevel(c, old
// level); the top bit of a format without alpha comes out 0.
template <typename F>
ChannelMap16 MakeChannelMap16(const PixelChannels& ch, F newLevel) {
  const int shifts[4] = {ch.shiftR, ch.shiftG, ch.shiftB, ch.shiftA};
  return MakeChannelTables<uint16_t>(
      ch, [&](int c, uint32_t level) { return static_cast<uint32_t>(newLevel(c, level)) << shifts[c]; });
}
// d = the tables' result of s; d may be s itself (with the same pitch).
void RectMap16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map);
void RectWiden16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelWiden16& map);

// d = palette[s], from 8-bit indexes.
void RectPalette8(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, const uint32_t* palette);
// d = s & mask.
void RectAnd32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask);

// Blends the snapshot s towards a colour into d, channels 0..2 (blue,
// green, red) only: d = (s * f + c * (256 - f)) >> 8, f in 0..256; byte 3 of
// d is left as it is.
void RectTowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f, uint32_t r,
                       uint32_t g, uint32_t b);

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline uint32_t Div255Round(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// The levels the kernels are built for: the plain loops (the reference, and
// the kernels of processors other than x86-64), then x86-64 builds for every
// such processor (SSE2), for AVX2 and for AVX-512 (F and BW).
enum class RasterLevel { Plain, Base, Avx2, Avx512 };
// The highest level the processor runs.
RasterLevel RasterMachineLevel();
RasterLevel RasterCurrentLevel();
// Benchmarks and tests: the level every kernel call uses from now on, on
// every thread; a level above the machine's gives the machine's. Not a
// setting of the game: the machine's level is always the fastest.
void RasterSetLevel(RasterLevel level);
// "plain", "base", "AVX2", "AVX-512".
const char* RasterLevelName(RasterLevel level);
