#pragma once
// 512-bit builds of the row kernels of raster.h, for processors with AVX-512
// F and BW, written with the processor's own operations where the plain loops
// leave the vectoriser idle or the caches wait: 16-bit lanes for byte blends,
// in-register table lookups for 16-bit channel maps and conversions, and
// prefetches for the streams that do not stay in the caches. Each has the
// contract of its namesake in raster.h and gives the same pixels; raster.cpp
// calls them only when Avx512Available(). The other kernels' plain loops are
// as fast as anything written by hand.
#include <cstdint>

#include "platform/gfx/raster.h"

// True when the processor runs the kernels below (false on other machines).
bool Avx512Available();

namespace avx512 {

void RectCopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                     uint32_t mask);
// With `green6` (the R5G6B5 green field of each 5-bit green level) the
// texels are converted to R5G6B5; null copies them unchanged.
void RectCopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const uint16_t* green6);
void RectBlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a);
void RectTowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f, uint32_t r,
                       uint32_t g, uint32_t b);
void RectMap16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map);
void RectWiden16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelWiden16& map);

}  // namespace avx512
