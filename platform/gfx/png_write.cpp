#include "platform/gfx/png_write.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool WritePngRgb(const std::string& hostPath, const uint32_t* xrgb, int width, int height) {
  if (!xrgb || width <= 0 || height <= 0) return false;
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  // Everything with a destructor exists before the library may jump back
  // here on an error.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = xrgb + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(src[x] >> 16);
      row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}
