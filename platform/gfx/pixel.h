#pragma once
// Pixel formats of the software drawing layer and the conversions between
// them. Every conversion of the layer goes through these rules, so the 3-D
// device, the 2-D surfaces, the picture loader and the presenter agree:
//  - reducing an 8-bit channel to a channel of `max` (31, 63, 1) rounds to
//    nearest: (c * max + 127) / 255;
//  - expanding a channel to 8 bits truncates: c * 255 / max.
// The two invert each other at 5 and 6 bits (reduce(expand(k)) == k), so a
// colour that goes to 8 bits and back keeps its level.
//
// Pure functions; any thread.
#include <cstdint>

enum class PixelFormat : uint8_t {
  Unknown,
  P8,  // 8-bit palette index
  R5G6B5,
  X1R5G5B5,  // top bit unused
  A1R5G5B5,
  X8R8G8B8,  // top byte unused
  A8R8G8B8,
};

// 1, 2 or 4; 0 for Unknown.
int PixelFormatBytes(PixelFormat f);
int PixelFormatBits(PixelFormat f);
// "X8R8G8B8", "R5G6B5", ... ("UNKNOWN" for Unknown).
const char* PixelFormatName(PixelFormat f);
// True for the formats that store an alpha channel (A1R5G5B5, A8R8G8B8).
bool PixelFormatHasAlpha(PixelFormat f);

// Bit position and maximum of each channel (max 0: the channel is absent).
struct PixelChannels {
  int shiftR, shiftG, shiftB, shiftA;
  uint32_t maxR, maxG, maxB, maxA;
};
PixelChannels PixelFormatChannels(PixelFormat f);

inline uint32_t ReduceChannel(uint32_t c8, uint32_t max) { return (c8 * max + 127) / 255; }
inline uint32_t ExpandChannel(uint32_t c, uint32_t max) { return max ? c * 255 / max : 0; }

// An 8-bit-per-channel colour 0xAARRGGBB to a pixel value of `f` (channels
// reduced by the rounding rule; formats without alpha drop it). P8 yields 0.
uint32_t PackArgb(PixelFormat f, uint32_t argb);
// A pixel value to 0xAARRGGBB (channels expanded by the truncating rule;
// formats without alpha give alpha 255). P8 yields 0.
uint32_t UnpackToArgb(PixelFormat f, uint32_t pixel);
