// inspect bmp FILE [--png OUT]: what the drawing layer reads from a picture.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/png_write.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/json.h"

namespace {

// Returns 2 for wrong arguments, 1 when the picture cannot be read or the PNG cannot be written,
// and 0 otherwise.
int InspectBmp(const std::vector<std::string>& args) {
  std::string file, pngOut;
  for (size_t i = 0; i < args.size(); ++i) {
    // The option needs a value after it. A --png at the end is treated as a file name, so after
    // FILE it leads to the usage line.
    if (args[i] == "--png" && i + 1 < args.size()) {
      pngOut = args[++i];
    } else if (file.empty()) {
      file = args[i];
    } else {
      // Clearing the name sends a surplus argument to the usage branch below.
      file.clear();
      break;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: inspect bmp FILE [--png OUT]\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  BmpImage img;
  // A file that cannot be read gets the same kind of status as a decoding failure, so the JSON is
  // printed in both cases.
  const BmpError e =
      ReadWholeFile(file, bytes, 128ull * 1024 * 1024) ? DecodeBmp(bytes.data(), bytes.size(), img) : BmpError::Open;
  std::string out;
  JsonWriter j(out);
  j.BeginObject();
  j.Key("file");
  j.String(file);
  j.Key("status");
  j.String(BmpErrorName(e));
  if (e == BmpError::None) {
    j.Key("width");
    j.Int(img.width);
    j.Key("height");
    j.Int(img.height);
    j.Key("bitCount");
    j.Int(img.bitCount);
    j.Key("colorCount");
    j.Int(img.colorCount);
  }
  j.EndObject();
  std::printf("%s\n", out.c_str());
  if (e != BmpError::None) return 1;
  // The PNG comes after the JSON, so a failed write still leaves the full report on stdout.
  if (!pngOut.empty() && !WritePngRgb(pngOut, img.rgb.data(), img.width, img.height)) {
    std::fprintf(stderr, "inspect bmp: cannot write %s\n", pngOut.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

INSPECT_COMMAND(bmp, "bmp", "FILE [--png OUT]", InspectBmp);
