/*
 * Lays out, draws and drives a panel whose whole state is a vector of widgets plus the focus and
 * pressed indexes. The vector's order carries meaning: it sets the drawing order, the tab order
 * and which radios belong together, and hit tests walk it backwards. Mouse releases and keys that
 * act on a widget meet in WidgetClick, which updates the check marks and yields the command id.
 * Since focus and pressed are indexes, removing or reordering widgets means resetting them. Input
 * changes the state without drawing, so the caller draws the panel again afterwards.
 */
#include "platform/window/widget_panel.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kEdge = 0xADADAD;
constexpr uint32_t kFrame = 0xDCDCDC;
constexpr uint32_t kField = 0xFFFFFF;
constexpr uint32_t kMark = 0x333333;
constexpr uint32_t kButton = 0xE1E1E1;
constexpr uint32_t kButtonDown = 0xCCE4F7;
constexpr uint32_t kDefaultEdge = 0x0078D7;
constexpr uint32_t kStop = 0xE81123;
constexpr int kBoxSize = 12;  // radio circle and check square

// Drawing primitives over a borrowed buffer, which must outlive the canvas. The shapes all end in
// Put, which clips to the buffer, so a widget may reach past an edge without writing outside it.
struct Canvas {
  const TextBuffer& buf;
  void Put(int x, int y, uint32_t c) const {
    if (x < 0 || y < 0 || x >= buf.width || y >= buf.height) return;
    // The pitch counts bytes, not pixels, and rows may be padded. Widening y first keeps the row
    // offset from overflowing int.
    uint8_t* p = static_cast<uint8_t*>(buf.bits) + static_cast<ptrdiff_t>(y) * buf.pitch + x * 4;
    std::memcpy(p, &c, 4);
  }
  void Fill(int x, int y, int w, int h, uint32_t c) const {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Put(i, j, c);
  }
  // The thickness t grows inwards, so the outer size stays w by h.
  void Frame(int x, int y, int w, int h, uint32_t c, int t = 1) const {
    Fill(x, y, w, t, c);
    Fill(x, y + h - t, w, t, c);
    Fill(x, y, t, h, c);
    Fill(x + w - t, y, t, h, c);
  }
  void Dotted(int x, int y, int w, int h) const {
    for (int i = x; i < x + w; i += 2) {
      Put(i, y, kInk);
      Put(i, y + h - 1, kInk);
    }
    for (int j = y; j < y + h; j += 2) {
      Put(x, j, kInk);
      Put(x + w - 1, j, kInk);
    }
  }
  // A disc of diameter d with its bounding square at (x, y).
  void Disc(int x, int y, int d, uint32_t c) const {
    int r2 = d * d;  // (2r)^2, so pixel centres compare in doubled units
    for (int j = 0; j < d; ++j)
      for (int i = 0; i < d; ++i) {
        // Doubling puts the centre between pixels for an even d. With d = 12, dx runs from -11 to
        // 11 in steps of 2; the corner gives 121 + 121 = 242 > 144 and stays empty, while dx =
        // -11, dy = -1 gives 122 and is painted.
        int dx = 2 * i + 1 - d, dy = 2 * j + 1 - d;
        if (dx * dx + dy * dy <= r2) Put(x + i, y + j, c);
      }
  }
};

// Measures one character by itself and reports in *taken how many bytes it used, since a CP932
// character may have two. WidgetWrapText advances by that count, so it must be at least 1.
int CharWidth(TextFace* face, const char* p, size_t n, int* taken) {
  uint32_t cp = 0;
  *taken = TextDecodeChar(p, n, &cp);
  std::string one(p, static_cast<size_t>(*taken));
  int w = 0;
  TextMeasureString(face, one.c_str(), &w, nullptr);
  return w;
}

}  // namespace

std::vector<std::string> WidgetWrapText(TextFace* face, const std::string& text, int maxWidth) {
  // Starting with one line means that empty text still gives one empty line, and a trailing '\n'
  // adds an empty line at the end.
  std::vector<std::string> lines(1);
  int width = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      lines.emplace_back();
      width = 0;
      ++i;
      continue;
    }
    int taken = 1;
    int w = CharWidth(face, text.data() + i, text.size() - i, &taken);
    // With maxWidth 20 and characters 6 wide, three fit (18) and the fourth (24) starts a new
    // line. The check for an empty line lets a character wider than maxWidth stand alone instead
    // of leaving a blank line before it.
    if (maxWidth > 0 && width + w > maxWidth && !lines.back().empty()) {
      lines.emplace_back();
      width = 0;
    }
    lines.back().append(text, i, static_cast<size_t>(taken));
    width += w;
    i += static_cast<size_t>(taken);
  }
  return lines;
}

namespace {

int TextWidth(TextFace* face, const std::string& s) {
  int w = 0;
  TextMeasureString(face, s.c_str(), &w, nullptr);
  return w;
}

bool Focusable(WidgetKind k) {
  return k == WidgetKind::Radio || k == WidgetKind::Check || k == WidgetKind::Button || k == WidgetKind::DefaultButton;
}
bool IsButton(WidgetKind k) { return k == WidgetKind::Button || k == WidgetKind::DefaultButton; }

// The first and one-past-last index of the radio group holding `index`.
void RadioGroup(const WidgetPanel& panel, int index, int* first, int* last) {
  // The index must be valid and name a radio, as the callers ensure. For Text, Radio, Radio,
  // Radio, Button and index 2 the result is 1 and 4. Two separate groups need some other widget
  // between them in the vector.
  int a = index, b = index + 1;
  while (a > 0 && panel.widgets[a - 1].kind == WidgetKind::Radio) --a;
  while (b < static_cast<int>(panel.widgets.size()) && panel.widgets[b].kind == WidgetKind::Radio) ++b;
  *first = a;
  *last = b;
}

// Tab stops: every focusable widget, except the unchecked radios of a group
// that has a checked one (the group is one stop, at its checked radio).
bool TabStop(const WidgetPanel& panel, int index) {
  const Widget& w = panel.widgets[index];
  if (!Focusable(w.kind)) return false;
  if (w.kind != WidgetKind::Radio || w.checked) return true;
  int first, last;
  RadioGroup(panel, index, &first, &last);
  for (int i = first; i < last; ++i)
    if (panel.widgets[i].checked) return false;
  // No radio of the group is checked, so each one is a stop; otherwise Tab could not reach the
  // group.
  return true;
}

void DrawWidget(const WidgetPanel& panel, int index, TextFace* face, const Canvas& c) {
  const Widget& w = panel.widgets[index];
  const int cell = TextFaceCellHeight(face);
  const bool focused = panel.focus == index;
  switch (w.kind) {
    case WidgetKind::Text: {
      int y = w.y;
      // Only the width limits the text: lines that need more than the widget's height run on below
      // it.
      for (const std::string& line : WidgetWrapText(face, w.text, w.w)) {
        TextDrawString(face, c.buf, w.x, y, line.c_str(), kInk);
        y += cell;
      }
      break;
    }
    case WidgetKind::Group: {
      // The frame starts half a cell down so that its top edge passes behind the middle of the
      // label. The fill below then clears that edge from two pixels before the text to two pixels
      // after it.
      c.Frame(w.x, w.y + cell / 2, w.w, w.h - cell / 2, kFrame);
      int tw = TextWidth(face, w.text);
      c.Fill(w.x + 6, w.y, tw + 4, cell, kFace);
      TextDrawString(face, c.buf, w.x + 8, w.y, w.text.c_str(), kInk);
      break;
    }
    case WidgetKind::Radio:
    case WidgetKind::Check: {
      int by = w.y + (w.h - kBoxSize) / 2;
      if (w.kind == WidgetKind::Radio) {
        // Nested discs make the ring: 12 pixels dark, then 10 light inset by one, which leaves a
        // thin outline; the checked dot is 6 pixels wide, inset by three.
        c.Disc(w.x, by, kBoxSize, kMark);
        c.Disc(w.x + 1, by + 1, kBoxSize - 2, kField);
        if (w.checked) c.Disc(w.x + 3, by + 3, kBoxSize - 6, kMark);
      } else {
        c.Fill(w.x, by, kBoxSize, kBoxSize, kField);
        c.Frame(w.x, by, kBoxSize, kBoxSize, kMark);
        if (w.checked)  // a tick: down to the bottom third, then up to the top right
          for (int i = 0; i < 7; ++i) {
            // For i = 0 to 2 the rows are by + 5, 6, 7; for i = 3 to 6 they are by + 7, 6, 5, 4.
            int y = i < 3 ? by + 5 + i : by + 7 - (i - 3);
            c.Fill(w.x + 2 + i, y, 1, 2, kMark);
          }
      }
      int tx = w.x + kBoxSize + 4;
      int ty = w.y + (w.h - cell) / 2;
      TextDrawString(face, c.buf, tx, ty, w.text.c_str(), kInk);
      if (focused) c.Dotted(tx - 1, ty, TextWidth(face, w.text) + 2, cell);
      break;
    }
    case WidgetKind::Button:
    case WidgetKind::DefaultButton: {
      bool down = panel.pressed == index;
      c.Fill(w.x, w.y, w.w, w.h, down ? kButtonDown : kButton);
      // A focused plain button gets the same strong edge as the default button, which keeps its
      // own edge wherever the focus is.
      bool strong = w.kind == WidgetKind::DefaultButton || focused;
      c.Frame(w.x, w.y, w.w, w.h, strong ? kDefaultEdge : kEdge, strong ? 2 : 1);
      int tw = TextWidth(face, w.text);
      TextDrawString(face, c.buf, w.x + (w.w - tw) / 2, w.y + (w.h - cell) / 2, w.text.c_str(), kInk);
      if (focused) c.Dotted(w.x + 3, w.y + 3, w.w - 6, w.h - 6);
      break;
    }
    case WidgetKind::StopIcon: {
      int d = std::min(w.w, w.h);
      c.Disc(w.x, w.y, d, kStop);
      // The strokes cover the middle half of the disc: with d = 32, i runs from 8 to 23.
      for (int i = d / 4; i < d - d / 4; ++i) {  // a white cross, two pixels thick
        c.Fill(w.x + i, w.y + i, 2, 2, kField);
        c.Fill(w.x + d - 2 - i, w.y + i, 2, 2, kField);
      }
      break;
    }
  }
}

}  // namespace

Widget WidgetFromDialogUnits(int id, WidgetKind kind, const char* text, int x, int y, int w, int h) {
  Widget wd;
  wd.id = id;
  wd.kind = kind;
  wd.text = text ? text : "";
  // Each value is rounded down on its own, so edges can be a pixel off: x = 1 and w = 1 end at
  // pixel 2, although 2 units make 3 pixels.
  wd.x = PixelsFromDialogUnits(x);
  wd.y = PixelsFromDialogUnits(y);
  wd.w = PixelsFromDialogUnits(w);
  wd.h = PixelsFromDialogUnits(h);
  return wd;
}

void WidgetPanelDraw(const WidgetPanel& panel, TextFace* face, const TextBuffer& dst) {
  // Put writes four bytes per pixel, so a buffer of another depth is left untouched.
  if (!dst.bits || dst.bytesPerPixel != 4) return;
  Canvas c{dst};
  c.Fill(0, 0, panel.width, panel.height, kFace);
  for (int i = 0; i < static_cast<int>(panel.widgets.size()); ++i) DrawWidget(panel, i, face, c);
}

int WidgetAt(const WidgetPanel& panel, int x, int y) {
  // Going backwards finds the widget drawn last, the one on top where two overlap.
  for (int i = static_cast<int>(panel.widgets.size()) - 1; i >= 0; --i) {
    const Widget& w = panel.widgets[i];
    // Passing over these kinds lets a click inside a group box reach the radios it encloses.
    if (w.kind == WidgetKind::Text || w.kind == WidgetKind::Group || w.kind == WidgetKind::StopIcon) continue;
    if (x >= w.x && y >= w.y && x < w.x + w.w && y < w.y + w.h) return i;
  }
  return -1;
}

int WidgetClick(WidgetPanel& panel, int index) {
  if (index < 0 || index >= static_cast<int>(panel.widgets.size())) return 0;
  Widget& w = panel.widgets[index];
  if (w.kind == WidgetKind::Radio) {
    int first, last;
    RadioGroup(panel, index, &first, &last);
    // Clicking the radio that is already checked keeps it checked, and its command is still
    // returned.
    for (int i = first; i < last; ++i) panel.widgets[i].checked = i == index;
  } else if (w.kind == WidgetKind::Check) {
    w.checked = !w.checked;
  } else if (!IsButton(w.kind)) {
    return 0;
  }
  // The check marks have changed by now even when the widget has no command to send.
  return w.id > 0 ? w.id : 0;
}

void WidgetPanelPress(WidgetPanel& panel, int x, int y) {
  // A press on empty space clears pressed but leaves the focus where it was.
  panel.pressed = WidgetAt(panel, x, y);
  if (panel.pressed >= 0 && Focusable(panel.widgets[panel.pressed].kind)) panel.focus = panel.pressed;
}

int WidgetPanelRelease(WidgetPanel& panel, int x, int y) {
  int held = panel.pressed;
  // Any release ends the press, also one away from the widget, so a button is never left drawn as
  // held down. Dragging off before letting go cancels the click.
  panel.pressed = -1;
  if (held < 0 || WidgetAt(panel, x, y) != held) return 0;
  return WidgetClick(panel, held);
}

int WidgetPanelKey(WidgetPanel& panel, WidgetKey key) {
  const int n = static_cast<int>(panel.widgets.size());
  switch (key) {
    case WidgetKey::Enter: {
      if (panel.focus >= 0 && IsButton(panel.widgets[panel.focus].kind)) return WidgetClick(panel, panel.focus);
      for (int i = 0; i < n; ++i)
        if (panel.widgets[i].kind == WidgetKind::DefaultButton) return WidgetClick(panel, i);
      return 0;
    }
    case WidgetKey::Escape: return kWidgetCancelCommand;
    case WidgetKey::Space: return panel.focus >= 0 ? WidgetClick(panel, panel.focus) : 0;
    case WidgetKey::Tab:
    case WidgetKey::BackTab: {
      int step = key == WidgetKey::Tab ? 1 : -1;
      int i = panel.focus;
      // At most n steps, the last of which lands on the starting widget; with no tab stop the
      // focus stays put. An empty panel skips the loop and so never divides by zero.
      for (int tries = 0; tries < n; ++tries) {
        // Without a focus, Tab begins at index 0 (-1 + 1) and BackTab at n - 1 (0 - 1 + n). Adding
        // n keeps the left side of % from going negative.
        i = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step + n) % n;
        if (TabStop(panel, i)) {
          panel.focus = i;
          break;
        }
      }
      return 0;
    }
    case WidgetKey::Left:
    case WidgetKey::Right:
    case WidgetKey::Up:
    case WidgetKey::Down: {
      if (panel.focus < 0 || panel.widgets[panel.focus].kind != WidgetKind::Radio) return 0;
      int first, last;
      RadioGroup(panel, panel.focus, &first, &last);
      int step = (key == WidgetKey::Right || key == WidgetKey::Down) ? 1 : -1;
      int size = last - first;
      // In C++ % keeps the sign of the left side, hence the second round. With first = 1, size = 3
      // and the focus at 1, a step of -1 gives -1, then 2, so the focus moves to 3.
      panel.focus = first + ((panel.focus - first + step) % size + size) % size;
      return WidgetClick(panel, panel.focus);
    }
  }
  return 0;
}

int WidgetIndex(const WidgetPanel& panel, int id) {
  // The first match wins, so widgets that share an id cannot be told apart here.
  for (int i = 0; i < static_cast<int>(panel.widgets.size()); ++i)
    if (panel.widgets[i].id == id) return i;
  return -1;
}

// Changes this one widget alone. Unlike WidgetClick it does not clear the other radios of a group,
// so the caller has to do that.
void WidgetSetChecked(WidgetPanel& panel, int id, bool checked) {
  int i = WidgetIndex(panel, id);
  if (i >= 0) panel.widgets[i].checked = checked;
}

bool WidgetIsChecked(const WidgetPanel& panel, int id) {
  int i = WidgetIndex(panel, id);
  return i >= 0 && panel.widgets[i].checked;
}
