/*
 * Lays out a message box as a panel of widgets, runs it modally and hands back the chosen button.
 * BoxShow opens a face, has BoxLayout measure the text and place the widgets, then runs the panel
 * with OnBoxCommand, which writes the choice into a BoxAnswer on BoxShow's stack. The face must
 * stay open until the modal run has ended.
 */
#include "platform/window/box_window.h"

#include <algorithm>

#include "platform/window/msgbox.h"
#include "platform/window/widget_window.h"

namespace {

constexpr int kMargin = 12;
constexpr int kIcon = 32;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 480;

struct BoxAnswer {
  UINT type;
  int answer;
};

// Returns true once a command has settled the box; any other command, such as the -1 a yes/no box
// has as its close command, leaves the answer untouched.
bool OnBoxCommand(WidgetPanel&, int command, void* context) {
  auto* box = static_cast<BoxAnswer*>(context);
  if (command == IDOK || command == IDYES || command == IDNO) {
    box->answer = command;
    return true;
  }
  // Escape: an OK box has a way out, a yes/no box needs a choice.
  if (command == kWidgetCancelCommand && (box->type & 0x0F) == MB_OK) {
    box->answer = IDOK;
    return true;
  }
  return false;
}

// The widest line of the text once wrapped as the box shows it, and its height.
void MeasureWrapped(TextFace* face, const char* text, int* width, int* height) {
  std::vector<std::string> lines = WidgetWrapText(face, text, kMaxTextWidth);
  *width = 0;
  for (const std::string& line : lines) {
    int w = 0;
    TextMeasureString(face, line.c_str(), &w, nullptr);
    *width = std::max(*width, w);
  }
  *height = static_cast<int>(lines.size()) * TextFaceCellHeight(face);
}

}  // namespace

WidgetPanel BoxLayout(TextFace* face, const char* text, const char* caption, UINT type) {
  const char* t = text ? text : "";
  WidgetPanel panel;
  panel.caption = caption ? caption : "";
  bool icon = (type & 0xF0) == MB_ICONHAND;
  int textX = kMargin + (icon ? kIcon + kMargin : 0);
  int textW = 0, textH = 0;
  MeasureWrapped(face, t, &textW, &textH);
  // The text is centred on the taller of icon and text: one 16-pixel line beside the 32-pixel icon
  // starts at y = 12 + (32 - 16) / 2 = 20.
  int contentH = std::max(textH, icon ? kIcon : 0);
  if (icon) {
    Widget w;
    w.kind = WidgetKind::StopIcon;
    w.x = kMargin;
    w.y = kMargin;
    w.w = w.h = kIcon;
    panel.widgets.push_back(w);
  }
  Widget body;
  body.kind = WidgetKind::Text;
  body.text = t;
  body.x = textX;
  body.y = kMargin + (contentH - textH) / 2;
  body.w = textW;  // wraps exactly where the measuring did
  body.h = textH;
  panel.widgets.push_back(body);

  struct Choice {
    int id;
    const char* label;
  };
  std::vector<Choice> choices;
  if ((type & 0x0F) == MB_YESNO)
    choices = {{IDYES, "はい"}, {IDNO, "いいえ"}};
  else
    choices = {{IDOK, "OK"}};
  // The last button has no gap after it, so two take 2 * 83 - 8 = 158 pixels; in a 200-pixel panel
  // they start at x = 200 - 12 - 158 = 30.
  int buttonsW = static_cast<int>(choices.size()) * (kButtonW + kButtonGap) - kButtonGap;
  panel.width = std::max({textX + textW + kMargin, buttonsW + 2 * kMargin, 200});
  int by = kMargin + contentH + 16;
  panel.height = by + kButtonH + kMargin;
  int bx = panel.width - kMargin - buttonsW;
  for (size_t i = 0; i < choices.size(); ++i) {
    Widget b;
    b.id = choices[i].id;
    b.kind = i == 0 ? WidgetKind::DefaultButton : WidgetKind::Button;
    b.text = choices[i].label;
    b.x = bx + static_cast<int>(i) * (kButtonW + kButtonGap);
    b.y = by;
    b.w = kButtonW;
    b.h = kButtonH;
    // The focus is an index into the widgets, so it is taken before the push: 1 without an icon, 2
    // with one.
    if (i == 0) panel.focus = static_cast<int>(panel.widgets.size());
    panel.widgets.push_back(b);
  }
  panel.closeCommand = (type & 0x0F) == MB_OK ? IDOK : -1;
  return panel;
}

bool BoxShow(const char* text, const char* caption, UINT type, int* answer) {
  TextFace* face = TextFaceOpen("", kBoxFontHeight);
  bool shown = false;
  if (TextFaceHasFont(face)) {
    WidgetPanel panel = BoxLayout(face, text, caption, type);
    BoxAnswer box{type, (type & 0x0F) == MB_YESNO ? IDYES : IDOK};
    shown = WidgetRunModal(panel, face, OnBoxCommand, &box);
    if (shown && answer) *answer = box.answer;
  }
  TextFaceClose(face);
  return shown;
}
