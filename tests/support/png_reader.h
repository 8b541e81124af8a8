#pragma once
// Reads the reference PNG pictures of the picture test suites: 8-bit RGB and
// RGBA, grey and palette pictures of 1 to 8 bits, not interlaced.
#include <cstdint>
#include <string>
#include <vector>

// 0x00RRGGBB rows (alpha dropped); false for a file it cannot read.
bool ReadPngRgb(const std::string& hostPath, int& width, int& height, std::vector<uint32_t>& rgb);
