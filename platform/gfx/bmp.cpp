/*
 * Turns a BMP file held in memory into 0xRRGGBB pixels, plus palette indices for images of 8 bits
 * or fewer. The header is checked first, then the colour table, then the amount of pixel data, and
 * only then are the pixel buffers allocated and filled by the run-length or the plain row decoder.
 * The row decoder reads the input with no bounds checks of its own and relies on those earlier
 * steps, so their order matters. Output rows run from the top, whatever the file's order. The
 * image is built aside and moved out on success, so a failed decode leaves a default one.
 */
#include "platform/gfx/bmp.h"

#include <cstring>
#include <string>

#include "platform/core/file.h"
#include "platform/core/path.h"

namespace {

// A picture file larger than this is not read at all.
constexpr uint64_t kMaxFileBytes = 128ull * 1024 * 1024;
// Pixels per metre above this (25400 dpi) are no real density: a damaged header.
constexpr int64_t kMaxDensity = 1000000;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

// These readers assemble little-endian values byte by byte, so the address needs no alignment and
// the host's byte order does not matter.
uint32_t U16(const uint8_t* p) { return p[0] | p[1] << 8; }
// The top byte is widened to unsigned before its shift, since 128 or more shifted by 24 does not
// fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// One channel of a masked pixel: where it sits and how it widens to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  // Derives shift and max from a mask; false when it is empty or has gaps. The empty case must
  // leave early, because the loop needs a set bit to stop at. For 0x03E0 shift becomes 5 and max
  // 31.
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return false;
    shift = 0;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
    // Adding 1 to an unbroken run of ones clears them all: 31 & 32 is 0, while the gapped 5 & 6 is
    // 4.
    return (max & (max + 1)) == 0;  // contiguous bits only
  }
  uint32_t Get(uint32_t px) const {
    uint32_t v = (px & mask) >> shift;
    // Half of max is added so that the division rounds to the nearest: in a 5-bit channel 16
    // becomes (16 * 255 + 15) / 31 = 132.
    return max == 255 ? v : (v * 255 + max / 2) / max;
  }
};

// One form for the short and the long header layouts. Width and height are 64-bit so that a height
// of -2147483648 can be negated and the two can be multiplied without overflow.
struct Header {
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  int64_t width = 0, height = 0;
  bool topDown = false;
  uint32_t planes = 0, bitCount = 0, compression = 0, sizeImage = 0, clrUsed = 0;
  int64_t xDensity = 0, yDensity = 0;
  uint32_t masks[3] = {0, 0, 0};
  size_t tableOffset = 0;
  int tableEntryBytes = 4;
};

BmpError ReadHeader(const uint8_t* d, size_t size, Header& h) {
  // The signature is tested before the full length, so a short file of another kind is reported as
  // NotBmp and not as Truncated.
  if (size < 2 || d[0] != 'B' || d[1] != 'M') return BmpError::NotBmp;
  if (size < 18) return BmpError::Truncated;
  uint32_t fileSize = U32(d + 2);
  // A stated size below the real one, zero included, is accepted; only a larger one means that
  // bytes are missing.
  if (fileSize > size) return BmpError::Truncated;
  h.pixelOffset = U32(d + 10);
  h.headerSize = U32(d + 14);
  size_t hs = h.headerSize;
  if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) return BmpError::Unsupported;
  if (size < 14 + hs) return BmpError::Truncated;
  const uint8_t* ih = d + 14;
  // The 12-byte core header has unsigned 16-bit sides, no compression, density or colour count
  // fields, and 3-byte table entries.
  if (hs == 12) {
    h.width = U16(ih + 4);
    h.height = U16(ih + 6);
    h.planes = U16(ih + 8);
    h.bitCount = U16(ih + 10);
    h.compression = kRgb;
    h.tableEntryBytes = 3;
  } else {
    h.width = I32(ih + 4);
    h.height = I32(ih + 8);
    h.planes = U16(ih + 12);
    h.bitCount = U16(ih + 14);
    h.compression = U32(ih + 16);
    h.sizeImage = U32(ih + 20);
    h.xDensity = I32(ih + 24);
    h.yDensity = I32(ih + 28);
    h.clrUsed = U32(ih + 32);
  }
  h.tableOffset = 14 + hs;
  if (h.planes != 1) return BmpError::Header;
  if (h.xDensity < 0 || h.yDensity < 0 || h.xDensity > kMaxDensity || h.yDensity > kMaxDensity) {
    return BmpError::Header;
  }
  // A negative height marks rows stored from the top down; from here on height is a plain count.
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (h.width <= 0 || h.height <= 0) return BmpError::Size;
  if (h.width > kBmpMaxSide || h.height > kBmpMaxSide || h.width * h.height > kBmpMaxPixels) {
    return BmpError::Size;
  }
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return BmpError::Unsupported;
  }
  switch (h.compression) {
    case kRgb: break;
    case kRle8:
      if (h.bitCount != 8) return BmpError::Unsupported;
      break;
    case kRle4:
      if (h.bitCount != 4) return BmpError::Unsupported;
      break;
    case kBitfields:
      if (h.bitCount != 16 && h.bitCount != 32) return BmpError::Unsupported;
      break;
    default: return BmpError::Unsupported;
  }
  // DecodeRle places rows from the bottom up, so a top-down run-length image is turned away here.
  if (h.topDown && (h.compression == kRle8 || h.compression == kRle4)) return BmpError::Header;
  if (h.compression == kBitfields) {
    // Headers of 52 bytes or more hold the masks at offset 40. After a 40-byte header they follow
    // as 12 extra bytes, which moves the colour table from byte 54 to byte 66.
    if (hs >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = U32(ih + 40 + 4 * i);
    } else {
      if (size < h.tableOffset + 12) return BmpError::Truncated;
      for (int i = 0; i < 3; ++i) h.masks[i] = U32(d + h.tableOffset + 4 * i);
      h.tableOffset += 12;
    }
  } else if (h.bitCount == 16) {
    // Without masks of its own a 16-bit pixel has five bits per channel, and its top bit is
    // ignored.
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    h.masks[0] = 0xFF0000;
    h.masks[1] = 0xFF00;
    h.masks[2] = 0xFF;
  }
  // Leaves at least one byte of pixel data and keeps size - pixelOffset from wrapping in the steps
  // that follow.
  if (h.pixelOffset < h.tableOffset || h.pixelOffset >= size) return BmpError::Truncated;
  return BmpError::None;
}

// The colour table: clrUsed entries, or 2^bits for palette images without a
// count; at most 256, and every entry inside the file.
BmpError ReadColorTable(const uint8_t* d, size_t size, const Header& h, BmpImage& img) {
  if (h.clrUsed > 256) return BmpError::Header;
  uint32_t n = h.clrUsed;
  if (h.bitCount <= 8) {
    uint32_t full = 1u << h.bitCount;
    // The count is cut to what the pixels can address: a 4-bit image that states 200 colours reads
    // 16.
    if (n == 0 || n > full) n = full;
  }
  if (h.headerSize == 12 && h.bitCount <= 8) {
    // The core header gives no count: the table runs up to the pixels.
    uint32_t room = static_cast<uint32_t>((h.pixelOffset - h.tableOffset) / 3);
    // An 8-bit image with its pixels at byte 326 has room for (326 - 26) / 3 = 100 entries, not
    // 256.
    if (room < n) n = room;
  }
  if (h.tableOffset + static_cast<size_t>(n) * h.tableEntryBytes > size) return BmpError::Truncated;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = d + h.tableOffset + i * h.tableEntryBytes;
    // Entries are stored blue, green, red; the fourth byte of the longer form is passed over.
    img.colorTable[i] = static_cast<uint32_t>(e[2]) << 16 | e[1] << 8 | e[0];
  }
  img.colorCount = static_cast<int>(n);
  return BmpError::None;
}

// Run-length streams: (count, value) runs and escapes 0 (end of row), 1 (end
// of picture), 2 (move by dx, dy) and n >= 3 (n literal pixels, padded to a
// 16-bit boundary). Rows run bottom-up. Pixels a stream skips stay 0.
BmpError DecodeRle(const uint8_t* p, size_t n, const Header& h, BmpImage& img) {
  const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
  const bool four = h.compression == kRle4;
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  auto put = [&](uint8_t v) -> bool {
    // x may rest at w after a full row; only one more pixel is an error, as runs do not wrap into
    // the next row.
    if (x >= w || y >= ht) return false;
    img.index[static_cast<size_t>(ht - 1 - y) * w + x] = v;
    ++x;
    return true;
  };
  while (true) {
    // Each command takes two bytes. A stream that stops without the end-of-picture code is
    // Truncated, even if its rows were all filled.
    if (i + 2 > n) return BmpError::Truncated;
    uint32_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (uint32_t k = 0; k < count; ++k) {
        // A 4-bit run alternates the two halves of value, high half first: count 3 with 0x5A gives
        // 5, 10, 5.
        uint8_t v = four ? static_cast<uint8_t>((k & 1) ? value & 15 : value >> 4) : static_cast<uint8_t>(value);
        if (!put(v)) return BmpError::Rle;
      }
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
      // y may reach ht, because the last row can have its own end-of-row code before the end of
      // the picture.
      if (y > ht) return BmpError::Rle;
    } else if (value == 1) {
      return BmpError::None;
    } else if (value == 2) {
      if (i + 2 > n) return BmpError::Truncated;
      // Both distances are unsigned bytes, so a move goes right and up the picture, never back.
      x += p[i];
      y += p[i + 1];
      i += 2;
      if (x > w || y >= ht) return BmpError::Rle;
    } else {
      // Five 4-bit literals take 3 bytes, padded to 4; five 8-bit literals take 5, padded to 6.
      size_t bytes = four ? (value + 1) / 2 : value;
      size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
      if (i + padded > n) return BmpError::Truncated;
      for (uint32_t k = 0; k < value; ++k) {
        uint8_t v = four ? static_cast<uint8_t>((k & 1) ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : p[i + k];
        if (!put(v)) return BmpError::Rle;
      }
      i += padded;
    }
  }
}

// Bytes per stored row, rounded up to a multiple of four: 5 pixels of 24 bits are 120 bits, and
// (120 + 31) / 32 * 4 gives 16.
uint64_t Stride(const Header& h) { return (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4; }

// Uncompressed rows must all be in the file (the last row's padding may be
// missing); checked before anything is allocated.
BmpError CheckRows(size_t size, const Header& h) {
  const uint64_t rowBits = static_cast<uint64_t>(h.width) * h.bitCount;
  // Two such rows of 5 pixels need 16 + 15 = 31 bytes, as the last one counts without its padding.
  const uint64_t need = Stride(h) * (h.height - 1) + (rowBits + 7) / 8;
  const uint64_t avail = size - h.pixelOffset;
  if (need > avail) return BmpError::Truncated;
  if (h.sizeImage != 0 && h.sizeImage > avail) return BmpError::Truncated;
  return BmpError::None;
}

BmpError DecodeRows(const uint8_t* d, const Header& h, BmpImage& img) {
  const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
  const uint64_t stride = Stride(h);
  Channel ch[3];
  if (h.bitCount == 16 || h.bitCount == 32) {
    for (int c = 0; c < 3; ++c) {
      if (!ch[c].Set(h.masks[c])) return BmpError::Header;
      // A 16-bit pixel has nothing above bit 15, so a mask that reaches there is damage.
      if (h.bitCount == 16 && (h.masks[c] >> 16) != 0) return BmpError::Header;
    }
    if ((h.masks[0] & h.masks[1]) || (h.masks[0] & h.masks[2]) || (h.masks[1] & h.masks[2])) {
      return BmpError::Header;
    }
  }
  for (int row = 0; row < ht; ++row) {
    const int y = h.topDown ? row : ht - 1 - row;
    const uint8_t* src = d + h.pixelOffset + stride * row;
    uint32_t* out = img.rgb.data() + static_cast<size_t>(y) * w;
    switch (h.bitCount) {
      case 1:
      case 4:
      case 8: {
        // Palette images fill only the index plane here; DecodeBmp looks up the colours once the
        // indices are checked against the table.
        uint8_t* idx = img.index.data() + static_cast<size_t>(y) * w;
        const int bits = static_cast<int>(h.bitCount);
        const int perByte = 8 / bits;
        const uint8_t mask = static_cast<uint8_t>((1 << bits) - 1);
        for (int x = 0; x < w; ++x) {
          // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by
          // 0.
          int shift = 8 - bits * (x % perByte + 1);
          idx[x] = static_cast<uint8_t>((src[x / perByte] >> shift) & mask);
        }
        break;
      }
      case 16:
        for (int x = 0; x < w; ++x) {
          uint32_t px = U16(src + 2 * x);
          out[x] = ch[0].Get(px) << 16 | ch[1].Get(px) << 8 | ch[2].Get(px);
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          const uint8_t* s = src + 3 * x;
          out[x] = static_cast<uint32_t>(s[2]) << 16 | s[1] << 8 | s[0];
        }
        break;
      case 32:
        for (int x = 0; x < w; ++x) {
          uint32_t px = U32(src + 4 * x);
          out[x] = ch[0].Get(px) << 16 | ch[1].Get(px) << 8 | ch[2].Get(px);
        }
        break;
    }
  }
  return BmpError::None;
}

}  // namespace

const char* BmpErrorName(BmpError e) {
  switch (e) {
    case BmpError::None: return "ok";
    case BmpError::Open: return "cannot be read";
    case BmpError::NotBmp: return "not a BMP file";
    case BmpError::Header: return "damaged header";
    case BmpError::Unsupported: return "unsupported kind";
    case BmpError::Size: return "size out of range";
    case BmpError::Truncated: return "truncated";
    case BmpError::Rle: return "damaged run-length data";
    case BmpError::Index: return "pixel outside the colour table";
  }
  return "?";
}

BmpError DecodeBmp(const uint8_t* data, size_t size, BmpImage& out) {
  out = BmpImage();
  Header h;
  BmpImage img;
  BmpError e = ReadHeader(data, size, h);
  if (e == BmpError::None) e = ReadColorTable(data, size, h, img);
  if (e != BmpError::None) return e;
  img.width = static_cast<int>(h.width);
  img.height = static_cast<int>(h.height);
  img.bitCount = static_cast<int>(h.bitCount);
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  const size_t avail = size - h.pixelOffset;
  // A run-length stream has no size that follows from the picture, so only its stated size is
  // tested here; DecodeRle checks its own reads as it goes.
  if (rle ? h.sizeImage > avail : CheckRows(size, h) != BmpError::None) return BmpError::Truncated;
  const size_t count = static_cast<size_t>(img.width) * img.height;
  // The zero fill matters for run-length images: pixels the stream skips keep index 0 and so take
  // the first table colour.
  if (img.bitCount <= 8) img.index.assign(count, 0);
  img.rgb.assign(count, 0);
  // A sizeImage of 0 means that no size is stated, and the stream may then run to the end of the
  // data.
  e = rle ? DecodeRle(data + h.pixelOffset, h.sizeImage ? h.sizeImage : avail, h, img) : DecodeRows(data, h, img);
  if (e != BmpError::None) return e;
  if (img.bitCount <= 8) {
    for (size_t i = 0; i < count; ++i) {
      uint8_t v = img.index[i];
      // The table can be shorter than the index range: with 16 entries an 8-bit pixel of 20
      // rejects the whole image.
      if (v >= img.colorCount) return BmpError::Index;
      img.rgb[i] = img.colorTable[v];
    }
  }
  out = std::move(img);
  return BmpError::None;
}

// A null, refused or unresolved path and a failed read all come back as Open; the other codes come
// from DecodeBmp. The bytes read are needed only during the call, as the image holds its own
// pixels.
BmpError LoadBmp(const char* dataPath, BmpImage& out) {
  out = BmpImage();
  std::string host;
  if (!dataPath || ResolveDataPath(dataPath, host) != PathStatus::Ok) return BmpError::Open;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(host, bytes, kMaxFileBytes)) return BmpError::Open;
  return DecodeBmp(bytes.data(), bytes.size(), out);
}
