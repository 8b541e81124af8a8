#pragma once
// An independent rendering of text with FreeType, for comparing the runtime's
// glyphs against: the font file is opened here, sized by the Windows cell
// height rule, and every glyph rendered monochrome onto a 32-bit canvas.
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
  // pixels. ok() is false when the file cannot be opened.
  ReferenceFont(const std::string& file, int cellHeight);
  ~ReferenceFont();
  ReferenceFont(const ReferenceFont&) = delete;
  ReferenceFont& operator=(const ReferenceFont&) = delete;

  bool ok() const { return face_ != nullptr; }
  // Draws the glyph of one Unicode character with its cell's top-left at
  // (x, y), setting its pixels to `pixel`; clipped to the canvas.
  void Draw(ReferenceCanvas& canvas, int x, int y, uint32_t codepoint, uint32_t pixel) const;
  // The advance of a character in whole pixels.
  int Advance(uint32_t codepoint) const;

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
  int ascent_ = 0;
};
