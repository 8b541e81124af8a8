#pragma once
// The runtime's own message box: a small window drawn with the text service, so
// that Japanese text shows whatever fonts the desktop has.
#include "platform/core/types.h"
#include "platform/text/glyph.h"
#include "platform/window/widget_panel.h"

// Cell height of the box's text.
constexpr int kBoxFontHeight = 16;

// The box's panel for a CP932 text and caption and a box type (MB_OK or
// MB_YESNO, with MB_ICONHAND for the stop icon): the text wrapped within the
// box, the buttons at the bottom right, the first of them the default one with
// the focus. The buttons' commands are IDOK, IDYES and IDNO.
WidgetPanel BoxLayout(TextFace* face, const char* text, const char* caption, UINT type);

// Main thread only. Shows the box modally and stores the button chosen (IDOK,
// IDYES or IDNO) in `answer`: Enter takes the default button; Escape and the
// close button answer an OK box with IDOK and do nothing in a yes/no box.
// Returns false at once, with nothing shown, when the Japanese font cannot be
// found or no window can be opened; the caller then shows the box another way.
bool BoxShow(const char* text, const char* caption, UINT type, int* answer);
