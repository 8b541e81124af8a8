#pragma once
// An 8-bit drawing board for the sample game's pictures: palette numbers,
// flat shapes, block letters of a small built-in font (the same on every
// machine) and text through the runtime's glyph rasteriser.
#include <cstdint>
#include <vector>

#include "tools/samplegame/bmp_writer.h"

class Canvas {
 public:
  Canvas(int w, int h, int fill = 0);

  int width() const { return w_; }
  int height() const { return h_; }
  // Every write is clipped to the board; At outside it is 0.
  void Put(int x, int y, int c);
  int At(int x, int y) const;
  void Fill(int x, int y, int w, int h, int c);
  // An outline of thickness t inside (x, y, w, h).
  void Frame(int x, int y, int w, int h, int c, int t = 1);
  void Disc(int cx, int cy, int r, int c);
  void Ellipse(int cx, int cy, int rx, int ry, int c);
  void Line(int x0, int y0, int x1, int y1, int c, int thickness = 1);
  void Triangle(int x0, int y0, int x1, int y1, int x2, int y2, int c);
  // A one-pixel border of colour c around every drawn pixel (not 0) that
  // touches a transparent one: keeps shapes readable on any ground.
  void Outline(int x, int y, int w, int h, int c);
  // Copies the rectangle of `src` to (dx, dy); with `keyed` its 0 pixels are skipped.
  void Blit(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, bool keyed = true);

  // Block letters of the built-in 5 x 7 font (digits, A-Z, a space), each
  // pixel a scale x scale square, one empty column of scale pixels between
  // letters. Unknown characters draw as a space.
  void BlockText(int x, int y, const char* text, int scale, int c);
  static int BlockTextWidth(const char* text, int scale);
  // Whether pixel (fx, fy) of the font's 5 x 7 cell is set for `ch`.
  static bool BlockPixel(char ch, int fx, int fy);

  // CP932 text through the glyph rasteriser with the given cell height, in
  // one colour; TextWidth measures it. Without a font nothing is drawn.
  void Text(int x, int y, const char* text, int cellHeight, int c);
  static int TextWidth(const char* text, int cellHeight);

  // The picture as an 8-bit BMP with the sample palette.
  TestBmp Bmp() const;

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};
