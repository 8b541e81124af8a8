/*
 * Builds a complete PNG in memory and writes it to disk in one go. WritePngRgb lays out the raw
 * rows, deflates them with zlib and wraps the result in IHDR, IDAT and IEND chunks, so a failed
 * compression leaves the disk untouched.
 */
#include "platform/gfx/png_write.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

// PNG integers are big-endian, so the high byte goes first.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 24));
  v.push_back(static_cast<uint8_t>(x >> 16));
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

// The length counts the data alone, while the CRC covers type and data; start is therefore taken
// after the length is written.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePngRgb(const std::string& hostPath, const uint32_t* xrgb, int width, int height) {
  if (!xrgb || width <= 0 || height <= 0) return false;
  // Each row: filter byte 0, then R, G, B.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint32_t* row = xrgb + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      raw.push_back(static_cast<uint8_t>(row[x] >> 16));
      raw.push_back(static_cast<uint8_t>(row[x] >> 8));
      raw.push_back(static_cast<uint8_t>(row[x]));
    }
  }
  // compressBound gives the worst case; compress2 then overwrites packedSize with the bytes really
  // used.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  packed.resize(packedSize);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, static_cast<uint32_t>(width));
  Put32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  Chunk(file, "IHDR", ihdr);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});

  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose comes first in the test so the file is closed even after a short write; it can also
  // report a failed flush.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}
