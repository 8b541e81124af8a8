#pragma once
// An independent rendering of text with FreeType, for comparing the runtime's
// glyphs against: the font file is opened here, sized by the Windows cell
// height rule, and every glyph rendered monochrome onto a 32-bit canvas. With
// bitmaps, a character takes the glyph of the 16-dot bitmap faces (Debian's
// xfonts-shinonome: JIS X 0208 by the character's EUC-JP code, ASCII and
// half-width katakana by byte) where they have one.
#include <cstdint>
#include <string>
#include <vector>

struct ReferenceCanvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row-major, width * height
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class ReferenceFont {
 public:
  // Opens `file` sized so that its Windows ascent + descent span cellHeight
  // pixels, and with `bitmaps` the 16-dot faces. ok() is false when the file
  // cannot be opened.
  ReferenceFont(const std::string& file, int cellHeight, bool bitmaps = false);
  ~ReferenceFont();
  ReferenceFont(const ReferenceFont&) = delete;
  ReferenceFont& operator=(const ReferenceFont&) = delete;

  bool ok() const { return face_ != nullptr; }
  // Draws the glyph of one Unicode character with its cell's top-left at
  // (x, y), setting its pixels to `pixel`; clipped to the canvas.
  void Draw(ReferenceCanvas& canvas, int x, int y, uint32_t codepoint, uint32_t pixel) const;
  // The advance of a character in whole pixels.
  int Advance(uint32_t codepoint) const;
  // The same for one CP932 character (1 or 2 bytes): from the bitmap faces
  // where they have it, else the outline face; ∑, which no face has, as Σ.
  void DrawCode(ReferenceCanvas& canvas, int x, int y, const char* code, int length, uint32_t pixel) const;
  int AdvanceCode(const char* code, int length) const;

 private:
  // The bitmap face and its code for a CP932 character, or null.
  void* BitmapFor(const char* code, int length, uint32_t* at) const;
  void* library_ = nullptr;
  void* face_ = nullptr;
  void* full_ = nullptr;
  void* roman_ = nullptr;
  void* kana_ = nullptr;
  int ascent_ = 0;
};
