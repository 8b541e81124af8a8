/*
 * Draws on a grid of one-byte palette numbers and hands the result over as an 8-bit picture.
 * Shapes end in Fill or Put, which drop whatever falls outside, so a shape may hang over the edge.
 * Colour 0 doubles as empty: At returns it outside the grid, Outline looks for it and a keyed Blit
 * skips it. Text comes either from the block font below or from a face of the platform's text
 * layer.
 */
#include "tools/samplegame/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/text/glyph.h"
#include "tools/samplegame/sample_art.h"

namespace {

// The block font: seven rows of five columns per character, '#' set.
struct BlockGlyph {
  char ch;
  const char* rows[7];
};
// Holds digits and capitals only. BlockPixel folds lower case to capitals before the search, and
// other characters have no glyph.
const BlockGlyph kBlockFont[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
};

const BlockGlyph* FindGlyph(char ch) {
  for (const BlockGlyph& g : kBlockFont)
    if (g.ch == ch) return &g;
  return nullptr;
}

// Twice the signed area of (a, b, p): which side of a-b the point lies on.
long Edge(int ax, int ay, int bx, int by, int px, int py) {
  // Widened to long before multiplying. For a = (0,0) and b = (4,0), the point (0,4) gives 16 and
  // (0,-4) gives -16; a point on the line gives 0.
  return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
}

// The buffer points into the vector's own storage, so it is good only while that vector lives and
// keeps its size. The pitch equals the width because rows have no padding.
TextBuffer BufferOf(std::vector<uint8_t>& px, int w, int h) {
  TextBuffer b;
  b.bits = px.data();
  b.width = w;
  b.height = h;
  b.pitch = w;
  b.bytesPerPixel = 1;
  return b;
}

}  // namespace

Canvas::Canvas(int w, int h, int fill)
    : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h), static_cast<uint8_t>(fill)) {}

void Canvas::Put(int x, int y, int c) {
  if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = static_cast<uint8_t>(c);
}

int Canvas::At(int x, int y) const {
  // Reading outside gives 0, the empty colour, so callers can look at neighbours past the edge
  // without a check.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  return px_[static_cast<size_t>(y) * w_ + x];
}

void Canvas::Fill(int x, int y, int w, int h, int c) {
  // The range is clipped once, before the loop: x = -2 with w = 5 paints columns 0 to 2. A zero or
  // negative size paints nothing.
  for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i)
      px_[static_cast<size_t>(j) * w_ + i] = static_cast<uint8_t>(c);
}

// The border lies inside the rectangle: with x = 0, w = 10 and t = 2, the right bar covers columns
// 8 and 9. The corners are painted twice in the same colour.
void Canvas::Frame(int x, int y, int w, int h, int c, int t) {
  Fill(x, y, w, t, c);
  Fill(x, y + h - t, w, t, c);
  Fill(x, y, t, h, c);
  Fill(x + w - t, y, t, h, c);
}

void Canvas::Disc(int cx, int cy, int r, int c) { Ellipse(cx, cy, r, r, c); }

void Canvas::Ellipse(int cx, int cy, int rx, int ry, int c) {
  if (rx <= 0 || ry <= 0) return;
  // The ellipse equation is multiplied out to stay in integers. With rx = 4 and ry = 2 the limit
  // is 64: offset (3,1) gives 36 + 16 = 52 and is drawn, while (4,1) gives 64 + 16 = 80 and is
  // not.
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx)
      if (static_cast<long>(dx) * dx * ry * ry + static_cast<long>(dy) * dy * rx * rx <=
          static_cast<long>(rx) * rx * ry * ry)
        Put(cx + dx, cy + dy, c);
}

// Bresenham's line, with dy kept negative so that one error term serves all directions. From (0,0)
// to (3,1) it visits (0,0), (1,0), (2,1) and (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, int c, int thickness) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    // A square brush around the point. Thickness 3 covers one pixel to each side; thickness 2
    // covers the point and the pixel before it.
    Fill(x0 - thickness / 2, y0 - thickness / 2, thickness, thickness, c);
    if (x0 == x1 && y0 == y1) break;
    // Taken once before either step, so both tests see the same error and a diagonal move can pass
    // both.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Triangle(int x0, int y0, int x1, int y1, int x2, int y2, int c) {
  const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  const long area = Edge(x0, y0, x1, y1, x2, y2);
  // Corners on one line enclose no area, so nothing is drawn.
  if (area == 0) return;
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      long a = Edge(x1, y1, x2, y2, x, y), b = Edge(x2, y2, x0, y0, x, y), d = Edge(x0, y0, x1, y1, x, y);
      // Flipping the signs for the other winding lets the corners come in either order.
      if (area < 0) {
        a = -a;
        b = -b;
        d = -d;
      }
      // Zero counts as inside, so the edges are drawn, and two triangles that share an edge both
      // paint it.
      if (a >= 0 && b >= 0 && d >= 0) Put(x, y, c);
    }
}

void Canvas::Outline(int x, int y, int w, int h, int c) {
  // Pixels are collected first and painted after the scan, so every test sees the picture as it
  // was.
  std::vector<std::pair<int, int>> edge;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      if (At(i, j) != 0) continue;
      // At also gives 0 off the canvas, so those positions have to be told apart from empty pixels
      // here.
      const bool inside = i >= 0 && j >= 0 && i < w_ && j < h_;
      if (!inside) continue;
      auto drawn = [&](int a, int b) {
        // Neighbours outside the rectangle do not count, so a picture in the next cell casts no
        // outline into this one. Pixels of colour c do not count either, so a second pass with the
        // same colour does not thicken the outline.
        return a >= x && b >= y && a < x + w && b < y + h && At(a, b) != 0 && At(a, b) != c;
      };
      if (drawn(i - 1, j) || drawn(i + 1, j) || drawn(i, j - 1) || drawn(i, j + 1)) edge.emplace_back(i, j);
    }
  for (auto [i, j] : edge) Put(i, j, c);
}

void Canvas::Blit(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, bool keyed) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // At covers reads outside the source and Put covers writes outside the target. Without
      // keyed, the zeros are copied too and erase what lay there.
      const int c = src.At(sx + i, sy + j);
      if (!keyed || c != 0) Put(dx + i, dy + j, c);
    }
}

bool Canvas::BlockPixel(char ch, int fx, int fy) {
  const BlockGlyph* g = FindGlyph(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
  // Also covers characters without a glyph, such as a space, which therefore stay blank.
  if (!g || fx < 0 || fy < 0 || fx >= 5 || fy >= 7) return false;
  return g->rows[fy][fx] == '#';
}

void Canvas::BlockText(int x, int y, const char* text, int scale, int c) {
  // Each character takes 6 columns, 5 for the glyph and 1 for the gap, whether or not it has a
  // glyph.
  for (const char* p = text; *p; ++p, x += 6 * scale)
    for (int fy = 0; fy < 7; ++fy)
      for (int fx = 0; fx < 5; ++fx)
        if (BlockPixel(*p, fx, fy)) Fill(x + fx * scale, y + fy * scale, scale, scale, c);
}

int Canvas::BlockTextWidth(const char* text, int scale) {
  const int n = static_cast<int>(std::strlen(text));
  // The gap after the last character is left off: two characters at scale 2 take 24 - 2 = 22
  // pixels.
  return n == 0 ? 0 : n * 6 * scale - scale;
}

void Canvas::Text(int x, int y, const char* text, int cellHeight, int c) {
  TextFace* face = TextFaceOpen("", cellHeight);
  // Draws straight into this canvas's pixels, with the palette number as the colour value.
  TextDrawString(face, BufferOf(px_, w_, h_), x, y, text, static_cast<uint32_t>(c));
  TextFaceClose(face);
}

int Canvas::TextWidth(const char* text, int cellHeight) {
  // Opened with the same arguments as in Text, so the width belongs to the face that Text draws
  // with.
  TextFace* face = TextFaceOpen("", cellHeight);
  int w = 0, h = 0;
  TextMeasureString(face, text, &w, &h);
  TextFaceClose(face);
  return w;
}

TestBmp Canvas::Bmp() const {
  TestBmp b;
  b.width = w_;
  b.height = h_;
  b.bits = 8;
  b.palette = SamplePalette();
  b.pixels.assign(px_.begin(), px_.end());
  return b;
}
