#pragma once
// Plain widgets for the runtime's own small windows: the message box and the
// start-up dialog. A panel is the client area of such a window; it is drawn
// with the text service into a 32-bit buffer (0x00RRGGBB) and driven by
// clicks and keys that come back as the command id of the widget concerned,
// the way a dialog procedure receives WM_COMMAND.
//
// Panels are plain data: any thread may build, draw or drive one, one thread
// at a time. Showing one in a window is widget_window.h.
#include <string>
#include <vector>

#include "platform/text/glyph.h"

enum class WidgetKind {
  Text,           // static text, wrapped at the widget's width
  Group,          // group box: a frame with its label on the top edge
  Radio,          // automatic radio button; consecutive radios form a group
  Check,          // automatic check box
  Button,         // push button
  DefaultButton,  // push button that Enter presses
  StopIcon,       // the error box's icon
};

struct Widget {
  int id = 0;  // command id; 0 or below: sends nothing
  WidgetKind kind = WidgetKind::Text;
  std::string text;                // CP932
  int x = 0, y = 0, w = 0, h = 0;  // pixels in the panel
  bool checked = false;
};

// Dialog units are 1.5 pixels in both directions (the 6 x 12 base of the
// system's 9-point dialog font).
constexpr int PixelsFromDialogUnits(int units) { return units * 3 / 2; }
Widget WidgetFromDialogUnits(int id, WidgetKind kind, const char* text, int x, int y, int w, int h);

// The command a panel sends for Escape (the system's cancel id).
constexpr int kWidgetCancelCommand = 2;

struct WidgetPanel {
  std::string caption;  // CP932, the window's title
  int width = 0, height = 0;
  std::vector<Widget> widgets;
  int focus = -1;    // index of the widget with the keyboard focus, -1 none
  int pressed = -1;  // index held down by the mouse, -1 none
  // The command the window's close button sends; -1: the close button does
  // nothing.
  int closeCommand = -1;
  // Where the mouse pointer is put when the window opens, in the panel's
  // pixels; negative: it stays where it is.
  int pointerX = -1, pointerY = -1;
};

// Cell height of the face panels are drawn with.
constexpr int kWidgetFontHeight = 12;

// Draws the whole panel into `dst` (4 bytes per pixel, at least the panel's
// size; larger buffers are drawn into their top-left corner).
void WidgetPanelDraw(const WidgetPanel& panel, TextFace* face, const TextBuffer& dst);

// The lines a Text widget `maxWidth` pixels wide shows: broken at '\n' and
// before a character that would pass the width (0: no width limit).
std::vector<std::string> WidgetWrapText(TextFace* face, const std::string& text, int maxWidth);

// The widget under a point, or -1.
int WidgetAt(const WidgetPanel& panel, int x, int y);

// Mouse: a press takes the widget under the point (and the focus, for one that
// can hold it); the release over the same widget clicks it. The release
// returns the command sent, or 0 when none.
void WidgetPanelPress(WidgetPanel& panel, int x, int y);
int WidgetPanelRelease(WidgetPanel& panel, int x, int y);

enum class WidgetKey { Enter, Escape, Space, Tab, BackTab, Left, Right, Up, Down };
// Keys: Enter sends the focused push button, else the default button; Escape
// sends kWidgetCancelCommand; Space clicks the focused widget; Tab and BackTab
// move the focus; the arrows move within a radio group, checking the radio
// they land on. Returns the command sent, or 0.
int WidgetPanelKey(WidgetPanel& panel, WidgetKey key);

// Clicks a widget as the user would (radio groups and check boxes update) and
// returns its command.
int WidgetClick(WidgetPanel& panel, int index);

// By command id; unknown ids are ignored (false).
void WidgetSetChecked(WidgetPanel& panel, int id, bool checked);
bool WidgetIsChecked(const WidgetPanel& panel, int id);
// The index of the widget with this id, or -1.
int WidgetIndex(const WidgetPanel& panel, int id);
