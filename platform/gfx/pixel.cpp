/*
 * Turns pixel values of the supported formats to and from 0xAARRGGBB through one constant table of
 * byte sizes, names and channel layouts. Info picks the row for a format, and the queries as well
 * as both conversions read their shifts and maxima from it. Nothing here changes state.
 */
#include "platform/gfx/pixel.h"

namespace {

struct FormatInfo {
  int bytes;
  int bits;
  const char* name;
  PixelChannels ch;
};

// Indexed by PixelFormat.
const FormatInfo kFormats[] = {
    {0, 0, "UNKNOWN", {0, 0, 0, 0, 0, 0, 0, 0}},
    {1, 8, "P8", {0, 0, 0, 0, 0, 0, 0, 0}},
    {2, 16, "R5G6B5", {11, 5, 0, 16, 31, 63, 31, 0}},
    {2, 16, "X1R5G5B5", {10, 5, 0, 15, 31, 31, 31, 0}},
    {2, 16, "A1R5G5B5", {10, 5, 0, 15, 31, 31, 31, 1}},
    {4, 32, "X8R8G8B8", {16, 8, 0, 24, 255, 255, 255, 0}},
    {4, 32, "A8R8G8B8", {16, 8, 0, 24, 255, 255, 255, 255}},
};

// The enum value is the row number, so rows must stay in enum order. A value past the table falls
// back to the Unknown row.
const FormatInfo& Info(PixelFormat f) {
  unsigned i = static_cast<unsigned>(f);
  return i < sizeof(kFormats) / sizeof(kFormats[0]) ? kFormats[i] : kFormats[0];
}

}  // namespace

int PixelFormatBytes(PixelFormat f) { return Info(f).bytes; }
int PixelFormatBits(PixelFormat f) { return Info(f).bits; }
const char* PixelFormatName(PixelFormat f) { return Info(f).name; }
bool PixelFormatHasAlpha(PixelFormat f) { return Info(f).ch.maxA != 0; }
PixelChannels PixelFormatChannels(PixelFormat f) { return Info(f).ch; }

// For R5G6B5, 0xFFFF8000 reduces to red 31, green 32, blue 0 and packs as 0xFC00.
uint32_t PackArgb(PixelFormat f, uint32_t argb) {
  if (f == PixelFormat::X8R8G8B8 || f == PixelFormat::A8R8G8B8) {
    return f == PixelFormat::A8R8G8B8 ? argb : (argb & 0x00FFFFFFu);
  }
  const PixelChannels& c = Info(f).ch;
  if (c.maxR == 0) return 0;
  uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  uint32_t v = ReduceChannel(r, c.maxR) << c.shiftR | ReduceChannel(g, c.maxG) << c.shiftG |
               ReduceChannel(b, c.maxB) << c.shiftB;
  // With a maximum of 1, alpha 128 and above sets the bit and 127 and below clears it.
  if (c.maxA) v |= ReduceChannel(a, c.maxA) << c.shiftA;
  return v;
}

uint32_t UnpackToArgb(PixelFormat f, uint32_t pixel) {
  if (f == PixelFormat::A8R8G8B8) return pixel;
  if (f == PixelFormat::X8R8G8B8) return pixel | 0xFF000000u;
  const PixelChannels& c = Info(f).ch;
  if (c.maxR == 0) return 0;
  uint32_t r = ExpandChannel((pixel >> c.shiftR) & c.maxR, c.maxR);
  uint32_t g = ExpandChannel((pixel >> c.shiftG) & c.maxG, c.maxG);
  uint32_t b = ExpandChannel((pixel >> c.shiftB) & c.maxB, c.maxB);
  uint32_t a = c.maxA ? ExpandChannel((pixel >> c.shiftA) & c.maxA, c.maxA) : 255;
  return a << 24 | r << 16 | g << 8 | b;
}
