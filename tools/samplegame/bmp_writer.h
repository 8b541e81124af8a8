#pragma once
// A small BMP writer for the sample game's pictures and the picture fixtures
// (the runtime itself never writes BMP files): 1, 4, 8, 16, 24 and 32-bit pictures, bottom-up or top-down.
#include <cstdint>
#include <string>
#include <vector>

struct TestBmp {
  int width = 0;
  int height = 0;
  int bits = 24;  // 1, 4, 8 (palette), 16 (555), 24 or 32
  bool topDown = false;
  std::vector<uint32_t> palette;  // 0x00RRGGBB, as many entries as are written
  std::vector<uint32_t> pixels;   // top-down rows: palette numbers, or 0x00RRGGBB (16 bits: the 555 value)
};

std::string EncodeBmp(const TestBmp& bmp);

// A w x h 24-bit picture whose pixels `fill(x, y)` gives.
template <typename F>
TestBmp MakeRgbBmp(int w, int h, F fill) {
  TestBmp b;
  b.width = w;
  b.height = h;
  b.bits = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.pixels.push_back(fill(x, y));
  return b;
}

// A w x h 8-bit picture with the given palette and pixels `fill(x, y)`.
template <typename F>
TestBmp MakeIndexedBmp(int w, int h, const std::vector<uint32_t>& palette, F fill) {
  TestBmp b;
  b.width = w;
  b.height = h;
  b.bits = 8;
  b.palette = palette;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.pixels.push_back(fill(x, y));
  return b;
}
