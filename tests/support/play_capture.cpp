/*
 * Loads numbered frame pictures and compares their pixels with the sample palette. ReadCapture
 * keeps the outcome of the read in ok, and the colour checks go through At, so a picture that
 * failed to load simply shows no colour.
 */
#include "tests/support/play_capture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/png_reader.h"

uint32_t Capture::At(int x, int y) const {
  // Pixels keep their top byte 0, so this value cannot be mistaken for white.
  if (!ok || x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  return rgb[static_cast<size_t>(y) * width + x];
}

Capture ReadCapture(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
  Capture c;
  c.ok = ReadPngRgb(dir + name, c.width, c.height, c.rgb);
  return c;
}

std::vector<int> CaptureFrameList(const std::string& list) {
  std::vector<int> frames;
  std::stringstream in(list);
  for (std::string part; std::getline(in, part, ',');) {
    const size_t dash = part.find('-');
    // atoi stops at the dash, so "10-12" gives 10 here and 12 below. An empty or non-numeric part
    // gives 0 and adds no frame.
    const int a = std::atoi(part.c_str());
    const int b = dash == std::string::npos ? a : std::atoi(part.c_str() + dash + 1);
    for (int f = a; f <= b && a > 0; ++f) frames.push_back(f);
  }
  return frames;
}

bool ShowsColour(const Capture& c, int x, int y, int index, int levels) {
  const uint32_t got = c.At(x, y), want = SampleColour(index);
  if (got == 0xFFFFFFFFu) return false;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF);
    // One step at 5 bits is 8 at 8 bits, so levels = 1 lets each channel differ by up to 8.
    if (std::abs(d) > 8 * levels) return false;
  }
  return true;
}

bool ShowsCell(const Capture& c, int x, int y, const SampleCell& cell, int levels) {
  return ShowsColour(c, x + cell.probeX, y + cell.probeY, cell.colour, levels);
}

std::string DescribePixel(const Capture& c, int x, int y) {
  char text[64];
  const uint32_t v = c.At(x, y);
  int index = -1;
  const std::vector<uint32_t> pal = SamplePalette();
  for (int i = 0; i < 256 && index < 0; ++i)
    if (pal[static_cast<size_t>(i)] == v) index = i;
  std::snprintf(text, sizeof text, "(%d, %d) is %06X (palette %d)", x, y, v & 0xFFFFFF, index);
  return text;
}
