/*
 * Encodes a picture as an uncompressed BMP in memory: the two headers, the palette, then the pixel
 * rows. Multi-byte values are written low byte first through Put16 and Put32.
 */
#include "tools/samplegame/bmp_writer.h"

namespace {

void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

std::string EncodeBmp(const TestBmp& b) {
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits need 9 bytes, and (72 + 31) / 32
  // * 4 gives 12.
  const int stride = ((b.width * b.bits + 31) / 32) * 4;
  const uint32_t tableBytes = static_cast<uint32_t>(b.palette.size()) * 4;
  // The pixels start after the 14-byte file header, the 40-byte info header and the palette; 256
  // colours give 1078.
  const uint32_t offset = 14 + 40 + tableBytes;
  const uint32_t imageBytes = static_cast<uint32_t>(stride) * b.height;
  std::string s;
  s += "BM";
  Put32(s, offset + imageBytes);
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, static_cast<uint32_t>(b.width));
  // A negative height marks rows stored from the top.
  Put32(s, static_cast<uint32_t>(b.topDown ? -b.height : b.height));
  Put16(s, 1);
  Put16(s, static_cast<uint32_t>(b.bits));
  Put32(s, 0);
  Put32(s, imageBytes);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, static_cast<uint32_t>(b.palette.size()));
  Put32(s, 0);
  for (uint32_t c : b.palette) Put32(s, c & 0x00FFFFFF);
  for (int row = 0; row < b.height; ++row) {
    // The source pixels are top-down in either case, so a bottom-up file starts with the last row.
    const int y = b.topDown ? row : b.height - 1 - row;
    // The zeros serve as row padding and as the base that packed pixels are OR-ed into.
    std::string line(static_cast<size_t>(stride), '\0');
    for (int x = 0; x < b.width; ++x) {
      const uint32_t v = b.pixels[static_cast<size_t>(y) * b.width + x];
      switch (b.bits) {
        case 1:
        case 4:
        case 8: {
          const int perByte = 8 / b.bits;
          // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0. A value must fit in the bit count, or it spills into its neighbour.
          const int shift = 8 - b.bits * (x % perByte + 1);
          line[x / perByte] = static_cast<char>(line[x / perByte] | (v << shift));
          break;
        }
        case 16:
          line[2 * x] = static_cast<char>(v & 0xFF);
          line[2 * x + 1] = static_cast<char>((v >> 8) & 0xFF);
          break;
        case 24:
          line[3 * x] = static_cast<char>(v & 0xFF);
          line[3 * x + 1] = static_cast<char>((v >> 8) & 0xFF);
          line[3 * x + 2] = static_cast<char>((v >> 16) & 0xFF);
          break;
        case 32:
          line[4 * x] = static_cast<char>(v & 0xFF);
          line[4 * x + 1] = static_cast<char>((v >> 8) & 0xFF);
          line[4 * x + 2] = static_cast<char>((v >> 16) & 0xFF);
          break;
      }
    }
    s += line;
  }
  return s;
}
