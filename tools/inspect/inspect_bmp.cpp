// inspect bmp FILE [--png OUT]: what the drawing layer reads from a picture.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/gfx/bmp.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/json.h"

namespace {

bool WritePng(const std::string& path, const BmpImage& img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(img.width) * 3);
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const uint32_t c = img.rgb[static_cast<size_t>(y) * img.width + x];
        row[3 * x] = static_cast<png_byte>(c >> 16);
        row[3 * x + 1] = static_cast<png_byte>(c >> 8);
        row[3 * x + 2] = static_cast<png_byte>(c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

int InspectBmp(const std::vector<std::string>& args) {
  std::string file, pngOut;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--png" && i + 1 < args.size()) {
      pngOut = args[++i];
    } else if (file.empty()) {
      file = args[i];
    } else {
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
  const BmpError e = ReadWholeFile(file, bytes, 128ull * 1024 * 1024) ? DecodeBmp(bytes.data(), bytes.size(), img)
                                                                       : BmpError::Open;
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
  if (!pngOut.empty() && !WritePng(pngOut, img)) {
    std::fprintf(stderr, "inspect bmp: cannot write %s\n", pngOut.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

INSPECT_COMMAND(bmp, "bmp", "FILE [--png OUT]", InspectBmp);
