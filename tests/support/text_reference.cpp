/*
 * Renders characters with FreeType as one-bit glyphs on a pixel canvas and reports their advances.
 * DrawCode and AdvanceCode take a CP932 code and ask BitmapFor for a bitmap face that has it;
 * otherwise they decode the code and use the outline face by codepoint. Both follow the same
 * lookup, so a width belongs to the glyph that is drawn. The constructor opens the faces, and one
 * that cannot be opened stays null and is passed over.
 */
#include "tests/support/text_reference.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <cstring>

#include "platform/core/text.h"
#include "platform/text/glyph.h"

namespace {

void* OpenBitmap(FT_Library lib, const char* name) {
  std::string path = std::string("/usr/share/fonts/X11/misc/") + name + ".pcf.gz";
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return nullptr;
  FT_Select_Size(face, 0);
  // Selects the font's first character map explicitly, because the lookups pass codes in the
  // font's own encoding and not Unicode.
  FT_Set_Charmap(face, face->charmaps[0]);
  return face;
}

// Draws the glyph loaded in `face` with its baseline `ascent` below y.
void Blit(FT_Face face, ReferenceCanvas& canvas, int x, int y, int ascent, uint32_t pixel) {
  const FT_Bitmap& bm = face->glyph->bitmap;
  int left = x + face->glyph->bitmap_left;
  // FreeType measures bitmap_top upwards from the baseline. With y = 10, ascent 12 and bitmap_top
  // 11, the first row lands on 11.
  int top = y + ascent - face->glyph->bitmap_top;
  for (unsigned row = 0; row < bm.rows; ++row) {
    for (unsigned col = 0; col < bm.width; ++col) {
      // Eight pixels share a byte, the leftmost in the highest bit: column 10 is byte 1, shifted
      // right by 5. Clear bits leave the canvas untouched.
      if (!((bm.buffer[row * bm.pitch + (col >> 3)] >> (7 - (col & 7))) & 1)) continue;
      int px = left + static_cast<int>(col);
      int py = top + static_cast<int>(row);
      if (px >= 0 && py >= 0 && px < canvas.width && py < canvas.height)
        canvas.pixels[static_cast<size_t>(py) * canvas.width + px] = pixel;
    }
  }
}

// The JIS X 0208 code of a CP932 pair through its EUC-JP form, 0 when it has
// none of two bytes.
uint32_t JisThroughEuc(const char* code) {
  // Goes from CP932 to UTF-8 and on to EUC-JP, whose two bytes are the JIS bytes with the top bit
  // set. For Σ, 83 B0 becomes A6 B2 and then 0x2632.
  std::string utf8;
  if (!Cp932ToUtf8(std::string_view(code, 2), utf8)) return 0;
  iconv_t cd = iconv_open("EUC-JP-MS", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char out[8] = {};
  char* in = utf8.data();
  size_t inLeft = utf8.size(), outLeft = sizeof out;
  char* o = out;
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || o - out != 2) return 0;
  auto* b = reinterpret_cast<unsigned char*>(out);
  // Half-width kana also take two bytes in EUC-JP but start with 0x8E, so they are turned away
  // here.
  if (b[0] < 0xA1 || b[1] < 0xA1) return 0;
  return static_cast<uint32_t>(b[0] - 0x80) << 8 | (b[1] - 0x80);
}

}  // namespace

ReferenceFont::ReferenceFont(const std::string& file, int cellHeight, bool bitmaps) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return;
  library_ = lib;
  if (bitmaps) {
    full_ = OpenBitmap(lib, "shnmk16");
    roman_ = OpenBitmap(lib, "shnm8x16a");
    kana_ = OpenBitmap(lib, "shnm8x16r");
  }
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) return;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Sizes the font so that ascent plus descent fill the cell, preferring the OS/2 table's Windows
  // metrics. With cell 20, ascent 900, descent 350 and 1000 units per em, the em is 16 pixels and
  // the ascent 14.4, rounded to 14.
  double asc = os2 ? os2->usWinAscent : face->ascender;
  double desc = os2 ? os2->usWinDescent : -face->descender;
  double emPixels = cellHeight * face->units_per_EM / (asc + desc);
  // The size is in 1/64 points, and at 72 dpi a point equals a pixel.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(emPixels * 64 + 0.5), 72, 72);
  ascent_ = static_cast<int>(cellHeight * asc / (asc + desc) + 0.5);
  face_ = face;
}

ReferenceFont::~ReferenceFont() {
  // Faces must go before the library, since FT_Done_FreeType frees the faces it still owns.
  for (void* f : {face_, full_, roman_, kana_})
    if (f) FT_Done_Face(static_cast<FT_Face>(f));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void ReferenceFont::Draw(ReferenceCanvas& canvas, int x, int y, uint32_t codepoint, uint32_t pixel) const {
  auto face = static_cast<FT_Face>(face_);
  if (!face || FT_Load_Char(face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
  Blit(face, canvas, x, y, ascent_, pixel);
}

int ReferenceFont::Advance(uint32_t codepoint) const {
  auto face = static_cast<FT_Face>(face_);
  if (!face || FT_Load_Char(face, codepoint, FT_LOAD_TARGET_MONO) != 0) return 0;
  // Advances are in 1/64 pixel; adding 32 rounds to the nearest, so 520 gives 8.
  return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

// Picks the face by code length and byte range, and returns null when that face is not open or has
// no glyph for the code. The value in `at` counts only when a face is returned.
void* ReferenceFont::BitmapFor(const char* code, int length, uint32_t* at) const {
  auto b = static_cast<unsigned char>(code[0]);
  void* face = nullptr;
  if (length == 1 && b >= 0x20 && b < 0x7F)
    face = roman_, *at = b;
  else if (length == 1 && b >= 0xA1 && b <= 0xDF)
    face = kana_, *at = b;
  else if (length == 2 && full_)
    face = full_, *at = JisThroughEuc(code);
  if (!face || FT_Get_Char_Index(static_cast<FT_Face>(face), *at) == 0) return nullptr;
  return face;
}

void ReferenceFont::DrawCode(ReferenceCanvas& canvas, int x, int y, const char* code, int length,
                             uint32_t pixel) const {
  if (length == 2 && std::memcmp(code, "\x87\x94", 2) == 0) code = "\x83\xB0";  // ∑ as Σ
  uint32_t at = 0;
  if (void* bitmap = BitmapFor(code, length, &at)) {
    auto face = static_cast<FT_Face>(bitmap);
    if (FT_Load_Char(face, at, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    // Uses the bitmap face's own ascender, because ascent_ belongs to the outline face.
    Blit(face, canvas, x, y, static_cast<int>(face->size->metrics.ascender >> 6), pixel);
    return;
  }
  uint32_t cp = 0;
  TextDecodeChar(code, static_cast<size_t>(length), &cp);
  // A code that decodes to 0 draws nothing.
  if (cp) Draw(canvas, x, y, cp, pixel);
}

int ReferenceFont::AdvanceCode(const char* code, int length) const {
  // The same replacement as in DrawCode, so that the width is that of the glyph drawn there.
  if (length == 2 && std::memcmp(code, "\x87\x94", 2) == 0) code = "\x83\xB0";
  uint32_t at = 0;
  if (void* bitmap = BitmapFor(code, length, &at)) {
    auto face = static_cast<FT_Face>(bitmap);
    if (FT_Load_Char(face, at, FT_LOAD_TARGET_MONO) != 0) return 0;
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  uint32_t cp = 0;
  TextDecodeChar(code, static_cast<size_t>(length), &cp);
  return cp ? Advance(cp) : 0;
}
