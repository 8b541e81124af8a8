#pragma once
// BMP pictures: the one decoder of the game's pictures.
//
// A picture file is outside input. The decoder reads the file header with the
// 12-byte core header or the 40/52/56/108/124-byte info headers, 1, 4 and
// 8-bit palette images (uncompressed, RLE4, RLE8), 16 and 32-bit images
// (uncompressed or with channel masks) and 24-bit images, bottom-up and
// top-down. Every size is checked against the file before anything is read or
// allocated; a file that claims more than it holds, a pixel index beyond the
// colour table or a run-length stream that leaves the picture is refused as a
// whole. Nothing here keeps state: any thread may decode.
#include <cstddef>
#include <cstdint>
#include <vector>

// The largest picture accepted: each side at most 16384 pixels and at most
// 16M pixels in all, so a decoded picture never takes more than 80 MB.
constexpr int kBmpMaxSide = 16384;
constexpr int64_t kBmpMaxPixels = 16 * 1024 * 1024;

struct BmpImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;    // as stored: 1, 4, 8, 16, 24 or 32
  int colorCount = 0;  // colour-table entries present in the file (0..256)
  // 0x00RRGGBB; entries the file does not hold are black.
  uint32_t colorTable[256] = {};
  // Rows top-down, width * height each. `index` holds the palette numbers of a
  // 1, 4 or 8-bit picture (empty otherwise); `rgb` every pixel as 0x00RRGGBB.
  // Channels narrower than 8 bits are widened with rounding (c * 255 + max / 2)
  // / max, as the picture's own program shows them.
  std::vector<uint8_t> index;
  std::vector<uint32_t> rgb;
};

enum class BmpError {
  None,
  Open,         // the file cannot be found or read
  NotBmp,       // no "BM" signature
  Header,       // impossible header values (size, planes, densities, masks)
  Unsupported,  // a bit count, compression or header kind not handled
  Size,         // larger than the limits above, or not positive
  Truncated,    // the file holds less than its header claims
  Rle,          // a run-length stream that leaves the picture or does not end
  Index,        // a pixel names a colour-table entry the file does not hold
};
const char* BmpErrorName(BmpError e);

// Decodes a picture held in memory. On failure `out` is left empty.
BmpError DecodeBmp(const uint8_t* data, size_t size, BmpImage& out);

// Reads and decodes a picture by data path (CP932, '\' separators, relative
// to the game folder; see platform/core/path.h).
BmpError LoadBmp(const char* dataPath, BmpImage& out);
