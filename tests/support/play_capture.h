#pragma once
// The PNG captures of a play of the sample game, read back and probed where
// the sample's pictures make the colours known.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplegame/sample_art.h"

struct Capture {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;        // 0x00RRGGBB rows
  uint32_t At(int x, int y) const;  // 0xFFFFFFFF outside the picture
};

// The capture of present `frame` (counted from 1) in `dir`.
Capture ReadCapture(const std::string& dir, int frame);
// The frames of a capture list ("1,5,10-12") in order.
std::vector<int> CaptureFrameList(const std::string& list);

// Whether the screen shows `cell` drawn with its top-left corner at (x, y):
// the pixel at its probe has the probe's palette colour. `levels` allows
// that many steps at 5 bits per channel (16-bit modes).
bool ShowsCell(const Capture& c, int x, int y, const SampleCell& cell, int levels = 0);
// Whether the pixel shows palette colour `index`.
bool ShowsColour(const Capture& c, int x, int y, int index, int levels = 0);
// A readable account of what is at (x, y), for failure messages.
std::string DescribePixel(const Capture& c, int x, int y);
