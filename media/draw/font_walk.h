#pragma once
// The cell layout that every text call shares. A text is laid out on a grid of
// pitchX x pitchY cells: each character, half-width or full-width, takes one
// cell, and '\n' starts the next row at the left edge. A CP932 lead byte
// followed by a valid trail byte is one full-width character; every other byte
// is one single-byte character (a lead byte without its trail included).
//
// Pure functions on the text; any thread.
#include <string>

enum class FontCellKind {
  Full,       // a full-width character: draw its glyph
  FullSpace,  // the full-width space: takes a cell, draws nothing
  Single,     // a single-byte character: draw its glyph
  Space,      // ' ': takes a cell, draws nothing
  Icon,       // a letter a-z while icons are on: drawn from the icon sheet
  Newline,    // '\n': no cell
};

struct FontCell {
  FontCellKind kind;
  char code[3];  // the character's bytes and a NUL
  int length;    // 1 or 2
  int cx, cy;    // the cell's offset from the text's origin
};

// Steps through a NUL-terminated text one cell at a time. `icons` says that
// letters a-z become icon cells (the font has icons on and its icon sheet has a
// surface); without it they are single-byte characters.
class FontWalker {
 public:
  FontWalker(const char* text, int pitchX, int pitchY, bool icons);
  // False at the end of the text.
  bool Next(FontCell* cell);

 private:
  const unsigned char* p_;
  int pitchX_, pitchY_;
  bool icons_;
  int cx_ = 0, cy_ = 0;
};

// The area a text covers: the widest line's cells times pitchX, the number of
// lines times pitchY (a text of n newlines has n + 1 lines). Lines of any length
// are measured in place.
void FontMeasureText(const char* text, int pitchX, int pitchY, int* width, int* height);

// The text that renders the single-byte glyph sheet: an empty first line
// (codes 0-15 are not drawn), then for each row r = 1..15 the bytes 16r..16r+15
// and '\n', so that byte c lands in cell c of a 16-column sheet. A lead byte's
// cell stays empty, as a lead byte without its trail draws nothing.
std::string FontHalfSheetText();

// The 256 full-width characters every caching font renders at creation.
extern const char FullWidthPrefill[];
