/*
 * Splits Shift-JIS text into grid cells, giving each character a kind and a position, so that
 * measuring, drawing and sheet filling agree on the layout. A FontWalker moves forward through the
 * text once; it does not copy it, so the text must outlive the walk.
 */
#include "media/draw/font_walk.h"

#include "platform/core/text.h"

const char FullWidthPrefill[] =
    "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほま"
    "みむめもやゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょアイウエオカキ"
    "クケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンガギグゲゴザジズゼゾダヂヅデドバビ"
    "ブベボヴパピプペポァィゥェォッャュョ□■☆★％＆＜＞：";

FontWalker::FontWalker(const char* text, int pitchX, int pitchY, bool icons)
    : p_(reinterpret_cast<const unsigned char*>(text ? text : "")), pitchX_(pitchX), pitchY_(pitchY), icons_(icons) {}

bool FontWalker::Next(FontCell* cell) {
  if (*p_ == 0) return false;
  cell->cx = cx_;
  cell->cy = cy_;
  cell->code[0] = static_cast<char>(p_[0]);
  cell->code[1] = cell->code[2] = 0;
  cell->length = 1;
  // The pair is tested first because a trail byte can have the value of an ASCII letter and would
  // otherwise be taken for one.
  if (IsSjisLead(p_[0]) && IsSjisTrail(p_[1])) {  // p_[1] is at worst the NUL, which is no trail
    cell->code[1] = static_cast<char>(p_[1]);
    cell->length = 2;
    cell->kind = (p_[0] == 0x81 && p_[1] == 0x40) ? FontCellKind::FullSpace : FontCellKind::Full;
    p_ += 2;
    cx_ += pitchX_;
    return true;
  }
  unsigned char c = *p_++;
  if (c == '\n') {
    cell->kind = FontCellKind::Newline;
    cx_ = 0;
    cy_ += pitchY_;
    return true;
  }
  if (c == ' ')
    cell->kind = FontCellKind::Space;
  else if (icons_ && c >= 'a' && c <= 'z')
    cell->kind = FontCellKind::Icon;
  else
    cell->kind = FontCellKind::Single;
  cx_ += pitchX_;
  return true;
}

void FontMeasureText(const char* text, int pitchX, int pitchY, int* width, int* height) {
  // Pitch and icons do not affect the count. "AB\nC" at a pitch of 16 measures 32 x 32; empty text
  // is 0 wide and one line high.
  FontWalker walk(text, 1, 1, false);
  FontCell cell;
  int lines = 1, cells = 0, widest = 0;
  while (walk.Next(&cell)) {
    if (cell.kind == FontCellKind::Newline) {
      ++lines;
      cells = 0;
      continue;
    }
    if (++cells > widest) widest = cells;
  }
  *width = widest * pitchX;
  *height = lines * pitchY;
}

std::string FontHalfSheetText() {
  // A lead byte alone draws nothing; written as itself it would pair with the
  // byte after it and put a kanji in its cell.
  constexpr char kDrawsNothing = 0x7F;
  // Row 0 stays blank: byte 0 would end the text and byte 10 would break the line.
  std::string text = "\n";
  for (int r = 1; r < 16; ++r) {
    for (int c = 16 * r; c < 16 * r + 16; ++c)
      text.push_back(IsSjisLead(static_cast<unsigned char>(c)) ? kDrawsNothing : static_cast<char>(c));
    text.push_back('\n');
  }
  return text;
}
