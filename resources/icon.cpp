/*
 * Turns a drawing made of letters into the program icon's pixels. Each letter stands for one
 * colour, Build writes the rows one after another into a single array, and ProgramIconPixels hands
 * out that array.
 */
#include <array>

#include "resources/resource.h"

namespace {

// A sheet of vellum above the tide, one letter a pixel.
// The picture is drawn one row a line.
// clang-format off
const char* const kPicture[kIconSize] = {
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    ".kssssssssssssssssssssssssssssk.",
    "kssssssssssssssssssssssssssssssk",
    "kssssssssssssssssssssssssssssssk",
    "kssssssssssssssssssssssssssssssk",
    "kssssssvvvvvvvvvvvvvvvvvvssssssk",
    "ksssssvvvvvvvvvvvvvvvvvvvvsssssk",
    "ksssssvvvvvvvvvvvvvvvvvvvvsssssk",
    "ksssssvvvllllllllllllllvvvsssssk",
    "ksssssvvvvvvvvvvvvvvvvvvvvsssssk",
    "ksssssvvvllllllllllllllvvvsssssk",
    "ksssssvvvvvvvvvvvvvvvvvvvvsssssk",
    "ksssssvvvllllllllllllllvvvsssssk",
    "ksssssvvvvvvvvvvvvvvvvvvvvsssssk",
    "ksssssvvvvvvvvvvvvvvvvvvvvsssssk",
    "kssssssvvvvvvvvvvvvvvvvvvssssssk",
    "kssssssssssssssssssswwwwwwwssssk",
    "kssssssssssssssssswwwbbbbbbwwssk",
    "kwwssssssssssssswwbbbbbbbbbbbwwk",
    "kbwwwssssssssswwwbbbbbbbbbbbbbbk",
    "kbbbwwwssssswwwbbbbbbbbbbbbbbbbk",
    "kbbbbbbwwwwwbbbbbbbbbbbbbbbbbbbk",
    "kbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbk",
    "kbbbbbbbbbbbdddddddddbbbbbbbbbbk",
    "kbbbbbbbbbdddddddddddddbbbbbbbbk",
    "kbbbbbbbdddddddddddddddddbbbbbbk",
    "kddddddddddddddddddddddddddddddk",
    "kddddddddddddddddddddddddddddddk",
    "kddddddddddddddddddddddddddddddk",
    "kddddddddddddddddddddddddddddddk",
    ".kddddddddddddddddddddddddddddk.",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
};
// clang-format on

uint32_t Colour(char c) {
  // The top byte is alpha: the listed letters are opaque, while '.' and any unlisted character
  // become fully transparent.
  switch (c) {
    case 'k': return 0xFF1B2340;  // frame
    case 's': return 0xFF9CC7E8;  // sky
    case 'v': return 0xFFF2E6C4;  // vellum
    case 'l': return 0xFF8A6F48;  // writing
    case 'w': return 0xFFFFFFFF;  // foam
    case 'b': return 0xFF2F74B5;  // water
    case 'd': return 0xFF1C4A80;  // deep water
    default: return 0x00000000;   // outside the rounded corners
  }
}

std::array<uint32_t, kIconSize * kIconSize> Build() {
  std::array<uint32_t, kIconSize * kIconSize> px{};
  // Row y, column x lands at y * 32 + x, so the 's' in row 1, column 2 goes to index 34. The loop
  // reads 32 letters from each row without checking its length.
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) px[static_cast<size_t>(y * kIconSize + x)] = Colour(kPicture[y][x]);
  return px;
}

}  // namespace

const uint32_t* ProgramIconPixels() {
  // Built on the first call only and kept until the program ends, so the pointer stays valid and
  // the caller must not free it.
  static const std::array<uint32_t, kIconSize* kIconSize> pixels = Build();
  return pixels.data();
}
