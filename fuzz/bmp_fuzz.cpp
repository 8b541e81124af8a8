// Pictures come from the game folder: any bytes must decode or be refused
// without harm, and a picture that decodes must hold what it says. Inputs
// that do not start with the "BM" signature get it put in front when their
// first byte is even, so that most runs reach the headers instead of stopping
// at the signature, while real pictures among the seeds decode as they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gfx/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  const bool hasSignature = size >= 2 && data[0] == 'B' && data[1] == 'M';
  if (!hasSignature && size > 0 && (data[0] & 1) == 0) file = {'B', 'M'};
  file.insert(file.end(), data, data + size);
  BmpImage img;
  if (DecodeBmp(file.data(), file.size(), img) != BmpError::None) {
    if (!img.rgb.empty()) std::abort();
    return 0;
  }
  const size_t pixels = static_cast<size_t>(img.width) * img.height;
  if (img.width <= 0 || img.height <= 0 || img.rgb.size() != pixels) std::abort();
  if (img.bitCount <= 8) {
    if (img.index.size() != pixels) std::abort();
    for (size_t i = 0; i < pixels; ++i)
      if (img.index[i] >= img.colorCount || img.rgb[i] != img.colorTable[img.index[i]]) std::abort();
  }
  return 0;
}
