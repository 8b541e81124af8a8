#include "tests/support/text_reference.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

ReferenceFont::ReferenceFont(const std::string& file, int cellHeight) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return;
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) return;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double asc = os2 ? os2->usWinAscent : face->ascender;
  double desc = os2 ? os2->usWinDescent : -face->descender;
  double emPixels = cellHeight * face->units_per_EM / (asc + desc);
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(emPixels * 64 + 0.5), 72, 72);
  ascent_ = static_cast<int>(cellHeight * asc / (asc + desc) + 0.5);
  face_ = face;
}

ReferenceFont::~ReferenceFont() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void ReferenceFont::Draw(ReferenceCanvas& canvas, int x, int y, uint32_t codepoint, uint32_t pixel) const {
  auto face = static_cast<FT_Face>(face_);
  if (!face || FT_Load_Char(face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
  const FT_Bitmap& bm = face->glyph->bitmap;
  int left = x + face->glyph->bitmap_left;
  int top = y + ascent_ - face->glyph->bitmap_top;
  for (unsigned row = 0; row < bm.rows; ++row) {
    for (unsigned col = 0; col < bm.width; ++col) {
      if (!((bm.buffer[row * bm.pitch + (col >> 3)] >> (7 - (col & 7))) & 1)) continue;
      int px = left + static_cast<int>(col);
      int py = top + static_cast<int>(row);
      if (px >= 0 && py >= 0 && px < canvas.width && py < canvas.height)
        canvas.pixels[static_cast<size_t>(py) * canvas.width + px] = pixel;
    }
  }
}

int ReferenceFont::Advance(uint32_t codepoint) const {
  auto face = static_cast<FT_Face>(face_);
  if (!face || FT_Load_Char(face, codepoint, FT_LOAD_TARGET_MONO) != 0) return 0;
  return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}
