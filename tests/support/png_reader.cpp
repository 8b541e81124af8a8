/*
 * Decodes a PNG file held in memory into packed RGB pixels. One pass over the chunks gathers the
 * header, the palette and the compressed data; the data is then inflated in one go and unfiltered
 * row by row, each row needing the finished one above it. The outputs count only when the result
 * is true, since width and height may be set before a later failure.
 */
#include "tests/support/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace {

uint32_t Be32(const std::string& f, size_t at) {
  // The casts to uint8_t keep bytes from 0x80 up from being sign-extended where char is signed.
  return static_cast<uint32_t>(static_cast<uint8_t>(f[at])) << 24 | static_cast<uint8_t>(f[at + 1]) << 16 |
         static_cast<uint8_t>(f[at + 2]) << 8 | static_cast<uint8_t>(f[at + 3]);
}

int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // Ties go to a, then b, then c, as PNG demands. With a = 10, b = 20, c = 12, p is 18 and b is
  // nearest.
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

}  // namespace

bool ReadPngRgb(const std::string& hostPath, int& width, int& height, std::vector<uint32_t>& rgb) {
  const std::string f = TempGameDir::ReadFile(hostPath);
  // 33 bytes are the 8-byte signature and the whole IHDR chunk of 12 + 13.
  if (f.size() < 33 || f.compare(1, 3, "PNG") != 0) return false;
  int depth = 0, type = 0;
  std::vector<uint32_t> palette;
  std::string idat;
  // A chunk is length, type, data and CRC, so it takes 12 bytes besides its data.
  for (size_t at = 8; at + 12 <= f.size();) {
    const uint32_t len = Be32(f, at);
    const std::string kind = f.substr(at + 4, 4);
    if (at + 12 + len > f.size()) return false;
    if (kind == "IHDR") {
      width = static_cast<int>(Be32(f, at + 8));
      height = static_cast<int>(Be32(f, at + 12));
      depth = static_cast<uint8_t>(f[at + 16]);
      type = static_cast<uint8_t>(f[at + 17]);
      if (f[at + 20] != 0) return false;  // interlaced
    } else if (kind == "PLTE") {
      for (uint32_t i = 0; i + 2 < len; i += 3) {
        palette.push_back(static_cast<uint32_t>(static_cast<uint8_t>(f[at + 8 + i])) << 16 |
                          static_cast<uint8_t>(f[at + 9 + i]) << 8 | static_cast<uint8_t>(f[at + 10 + i]));
      }
    } else if (kind == "IDAT") {
      // The IDAT chunks together form one zlib stream and can be split anywhere, so they are
      // joined before inflating.
      idat += f.substr(at + 8, len);
    }
    at += 12 + len;
  }
  const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
  if (channels == 0 || depth > 8 || width <= 0 || height <= 0) return false;
  // Rows are padded to whole bytes: 5 pixels of 1 bit take 1 byte, 10 pixels of 4 bits take 5.
  const size_t stride = (static_cast<size_t>(width) * channels * depth + 7) / 8;
  const int bpp = std::max(1, channels * depth / 8);
  std::vector<uint8_t> raw(static_cast<size_t>(height) * (stride + 1));
  uLongf n = raw.size();
  if (uncompress(raw.data(), &n, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK) return false;
  // The row above the first one counts as zeros.
  std::vector<uint8_t> prev(stride, 0), line(stride);
  rgb.clear();
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = raw.data() + static_cast<size_t>(y) * (stride + 1);
    const int filter = src[0];
    for (size_t x = 0; x < stride; ++x) {
      const int a = x >= static_cast<size_t>(bpp) ? line[x - bpp] : 0;
      const int b = prev[x];
      const int c = x >= static_cast<size_t>(bpp) ? prev[x - bpp] : 0;
      int v = src[1 + x];
      switch (filter) {
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: v += Paeth(a, b, c); break;
        default: break;
      }
      // Filter sums wrap modulo 256.
      line[x] = static_cast<uint8_t>(v);
    }
    for (int x = 0; x < width; ++x) {
      if (depth < 8) {
        const int bit = x * depth;
        // The leftmost pixel sits in the highest bits. At depth 2, pixel 1 of byte 0x6C is shifted
        // by 4 and masked with 3, which gives 2.
        const int v = (line[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
        if (type == 3) {
          rgb.push_back(v < static_cast<int>(palette.size()) ? palette[v] : 0);
        } else {
          // Stretches to the full range: 5 at depth 4 becomes 85.
          const uint32_t g = static_cast<uint32_t>(v * 255 / ((1 << depth) - 1));
          rgb.push_back(g << 16 | g << 8 | g);
        }
        continue;
      }
      const uint8_t* p = line.data() + static_cast<size_t>(x) * channels;
      switch (type) {
        case 0:
        case 4: rgb.push_back(static_cast<uint32_t>(p[0]) * 0x010101u); break;
        case 3: rgb.push_back(p[0] < palette.size() ? palette[p[0]] : 0); break;
        default: rgb.push_back(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]); break;
      }
    }
    prev = line;
  }
  return true;
}
